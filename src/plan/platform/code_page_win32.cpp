#include "code_page.h"

#include <windows.h>

namespace stagger::planner {

unsigned system_code_page() { return GetACP(); }

} // namespace stagger::planner
