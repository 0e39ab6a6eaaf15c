// The player's instructions as plain text, typeset at build time from
// docs/instructions.ms, the source of Mordavel_Readme.pdf: every build of
// every program has them, whether or not the PDF can be found or opened.
#pragma once

#include <string_view>

namespace mordavel {

std::string_view instructionsText();

}  // namespace mordavel
