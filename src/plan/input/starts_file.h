// A file of starts as machines logged them: CSV rows machine,time, where the
// time is whole seconds since 1970 or ISO 8601 with Z or an offset. A header
// row may come first; a machine may start many times. The rows are handed on
// as they are read and never kept, however many there are: the file is read
// in blocks of whole lines, and each block is cut at line ends into parts
// read at once on several threads.
// Entry header of input/.
#pragma once

#include "code_page_name.h"
#include "name_model.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace stagger::planner {

// The reader keeps the names it met in this many slots, which the threads
// share, and beside each a word for the taker: where a row's name is kept,
// the row points to it, so that a taker may keep there what it learns of
// the name (0 until a taker stores something). A slot, once it holds a
// name, holds it until the reading ends; the rows of one name may come
// with no word, or with another.
inline constexpr size_t start_name_slots = 65536;

// The most parts a block is cut into when read on up to threads threads.
size_t starts_parts(unsigned threads);

// One row: the machine's name as the list's rules make it, and when it started.
struct start_row {
    fleet_name name;
    int64_t time;
    std::atomic<uint64_t>* note = nullptr;
};

// What the rows held that was not handed on.
struct starts_tally {
    uint64_t rows = 0;            // rows read, blank lines and the header apart
    uint64_t unreadable_time = 0; // no time could be read in them
    uint64_t unplannable = 0;     // no name can be known for the machine
    bool header = false;
    std::vector<std::string> warnings; // the first few of either, with their lines
};

// take(part, row) gets the rows of each part of a block in their order; the
// parts of a block are read at once, each on one thread. When the block is
// read, block_done(parts) is called on the reader's own thread: parts 0 to
// parts - 1 held the block's rows in the file's order, and what was taken
// of them may be gathered in that order.
using start_taker = std::function<void(size_t part, const start_row&)>;
using starts_block_done = std::function<void(size_t parts)>;

// Reads the rows from in, named source in messages, on up to threads
// threads. False, with error set, when in cannot be read or holds a zero
// byte (no text file). Whatever the threads, the rows, the tally and the
// messages are the same.
bool read_starts(FILE* in, const std::string& source, const name_rules& rules, unsigned threads,
                 const start_taker& take, const starts_block_done& block_done, starts_tally& tally,
                 std::string& error);

// The same from the file at path, or standard input for "-".
bool read_starts_file(const std::string& path, const name_rules& rules, unsigned threads,
                      const start_taker& take, const starts_block_done& block_done, starts_tally& tally,
                      std::string& error);

} // namespace stagger::planner
