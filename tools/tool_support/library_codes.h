// The data file library's result codes as the tools print them.
#ifndef ORVELA_TOOLS_LIBRARY_CODES_H
#define ORVELA_TOOLS_LIBRARY_CODES_H

#include <string>

#include "kepr.h"
#include "tavio_codes.h"

namespace orvela::tools {

// "tavio code N: sentence" for a result code of the data file library;
// negative codes are the container library's, passed on unchanged.
inline std::string CodeText(int code) {
  const char* message = tavio_code_message(code);
  if (message != nullptr) return "tavio code " + std::to_string(code) + ": " + message;
  switch (code) {
#define ORVELA_TOOLS_KEPR_CASE(symbol, value, text) \
  case value:                                     \
    return "container library code " + std::to_string(code) + ": " + text;
    KEPR_CODES(ORVELA_TOOLS_KEPR_CASE)
#undef ORVELA_TOOLS_KEPR_CASE
    default:
      return "code " + std::to_string(code) + ": not a code of the data file library";
  }
}

// "REASON; CODE TEXT", or the code text alone without a reason: the end of
// every failure message, so that each says what is wrong and what the
// library answered.
inline std::string ReasonAndCode(const std::string& reason, int code) {
  return reason.empty() ? CodeText(code) : reason + "; " + CodeText(code);
}

}  // namespace orvela::tools

#endif
