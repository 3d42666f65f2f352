// The seed name: the bytes of a name that the draw weighs.
#pragma once

// Size of the buffer that holds the seed name: at most 15 bytes and a zero.
inline constexpr int seed_name_size = 16;

// Copies a name argument into seed_name: its first 15 bytes, zero-padded.
void copy_seed_name(char* seed_name, const char* argument);

// Copies a host name into seed_name as a machine knows itself: the short name
// up to the first dot, then its first 15 bytes, zero-padded.
void copy_short_name(char* seed_name, const char* host_name);
