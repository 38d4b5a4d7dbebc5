// Putting a step's arguments into the shared argument list.
//
// PROGRAM runs each step by calling the step's command handler, which reads
// its arguments from zav.args just as if the user had typed the command. The
// texts are copied into the list's own store (bounded by it), so nothing the
// list points at belongs to PROGRAM afterwards.
#pragma once

#include <initializer_list>

#include "context/zav.h"

namespace zav {

// Replaces zav.args with `words` as arguments 0, 1, ... (count = words - 1).
// A word that no longer fits the store is left empty.
void SetStepArguments(Zav& zav, std::initializer_list<const char*> words);

// Arguments for RANGE: `value` tokenized, then every token moved up one slot
// so that arguments 1..n are its words; argument 0 keeps the first word.
void SetRangeArguments(Zav& zav, const char* value);

// Argument 1 for KEY as the command line would hand it over: a value that
// begins with a quote becomes a double quote and the text up to the closing
// quote (as the tokenizer makes a quoted argument); any other value is
// passed unchanged.
void SetKeyArguments(Zav& zav, const char* value);

}  // namespace zav
