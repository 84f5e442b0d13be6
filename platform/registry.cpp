// The registry file reader (".reg" export form, read only).
#include "registry.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace orvela::platform {
namespace {

bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Parses a quoted ".reg" string starting at s[0] == '"'.  Sets *text and the
// number of characters consumed; false when the closing quote is missing.
bool ParseQuoted(std::string_view s, std::string* text, size_t* used) {
  text->clear();
  for (size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      text->push_back(s[++i]);
    } else if (c == '"') {
      *used = i + 1;
      return true;
    } else {
      text->push_back(c);
    }
  }
  return false;
}

// Appends code point `c` to `out` as UTF-8.
void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// UTF-8 of UTF-16LE bytes; a lone surrogate becomes U+FFFD, an odd last
// byte is dropped.
std::string Utf8FromUtf16Le(std::string_view bytes) {
  std::string out;
  const size_t units = bytes.size() / 2;
  auto unit = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
  };
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(c, &out);
  }
  return out;
}

// The text of a registry file as UTF-8: the registry editor exports UTF-16LE
// with a byte order mark, text editors may put a UTF-8 mark first; without a
// mark the bytes are taken as they are.
std::string RegistryText(std::string bytes) {
  if (bytes.starts_with("\xFF\xFE")) return Utf8FromUtf16Le(std::string_view(bytes).substr(2));
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  return bytes;
}

}  // namespace

std::string RegistryFilePath() {
  const char* path = std::getenv("ORVELA_REGISTRY");
  return path != nullptr && path[0] != '\0' ? path : "/etc/orvela/registry.reg";
}

RegistryResult ReadRegistryString(std::string_view key, std::string_view value_name, size_t room,
                                  std::string* out) {
  std::ifstream file(RegistryFilePath(), std::ios::binary);
  if (!file) return RegistryResult::kNoKey;
  std::istringstream in(RegistryText(std::string(std::istreambuf_iterator<char>(file), {})));
  bool key_found = false;
  bool in_key = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view text = Trim(line);
    if (text.empty() || text.front() == ';') continue;
    if (text.front() == '[') {
      in_key = text.back() == ']' && SameNoCase(text.substr(1, text.size() - 2), key);
      key_found = key_found || in_key;
      continue;
    }
    if (!in_key || text.front() != '"') continue;
    std::string name;
    size_t used = 0;
    if (!ParseQuoted(text, &name, &used) || !SameNoCase(name, value_name)) continue;
    std::string_view rest = Trim(text.substr(used));
    if (rest.empty() || rest.front() != '=') continue;
    rest = Trim(rest.substr(1));
    std::string value;
    if (rest.empty() || rest.front() != '"' || !ParseQuoted(rest, &value, &used) ||
        !Trim(rest.substr(used)).empty()) {
      return RegistryResult::kWrongType;
    }
    if (value.size() + 1 >= room) return RegistryResult::kTooLarge;
    *out = value;
    return RegistryResult::kOk;
  }
  return key_found ? RegistryResult::kNoValue : RegistryResult::kNoKey;
}

}  // namespace orvela::platform
