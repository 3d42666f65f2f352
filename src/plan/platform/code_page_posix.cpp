#include "code_page.h"

namespace stagger::planner {

unsigned system_code_page() { return 0; }

} // namespace stagger::planner
