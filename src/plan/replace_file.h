// The one file service the planner needs from the operating system.
#pragma once

// Puts the file at from in the place of to, replacing any file there in one
// step; false, with errno set, when it cannot.
bool replace_file(const char* from, const char* to);
