#include "seed_name.h"

namespace {

// The bytes before stop (or the end), at most 15 of them, and zeros after.
void copy_cut(char* seed_name, const char* text, char stop)
{
    int i = 0;
    for (; i < seed_name_size - 1 && text[i] != '\0' && text[i] != stop; ++i)
        seed_name[i] = text[i];
    for (; i < seed_name_size; ++i)
        seed_name[i] = '\0';
}

} // namespace

void copy_seed_name(char* seed_name, const char* argument) { copy_cut(seed_name, argument, '\0'); }

void copy_short_name(char* seed_name, const char* host_name) { copy_cut(seed_name, host_name, '.'); }
