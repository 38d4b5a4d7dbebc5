// The question-and-answer dialogue that makes or edits a configuration.
//
// Principles of operation. Each item in use is asked for in table order,
// showing the value in force; Enter keeps it. An answer is checked as the
// step that will use it would check it (the range words against the accepted
// combinations, the partition against the part's list, yes or no), and a
// refused answer is asked for again. Answers come from standard input, one
// line each, taken in lower case and cut to the length an item keeps.
#pragma once

#include <cstddef>

#include "context/zav.h"
#include "program/config_table.h"

namespace zav {

// Answers are read into a buffer of this size; the rest of a longer line is dropped.
inline constexpr size_t kDialogueAnswerBuffer = 128;

// Asks for the first `items` items of `table` (after "Configuration:  Press
// return for default value.\n"), each with "   %s (%s) = ", until an answer
// is accepted; refused answers get "Incorrect response, Re-enter.\n" after
// the check's own message. Returns false when standard input ended before
// every item was answered (values answered so far are kept in `table`).
bool RunConfigDialogue(Zav& zav, ConfigTable& table, size_t items);

// Whether `answer` is acceptable for `item` on the part in zav.target; prints
// the check's own message when it is not. A yes/no answer is normalised.
// Overwrites zav.args (a range answer is tokenized there).
bool AnswerAccepted(Zav& zav, const ConfigItem& item, std::string& answer);

}  // namespace zav
