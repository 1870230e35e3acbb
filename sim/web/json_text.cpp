/*
 * Builds JSON text by string appending. JsonQuoted escapes a string, JsonArray joins pieces that
 * are JSON already, and JsonObject adds one member per call into a body that starts as "{" and is
 * closed by Close.
 */
#include "web/json_text.h"

#include <cstdio>

namespace ecfsim::web {

std::string JsonQuoted(const std::string& utf8) {
  std::string out = "\"";
  // Bytes of 0x80 and above pass through unchanged, so the input must already be valid UTF-8.
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

std::string JsonArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += items[i];
  }
  return out + "]";
}

void JsonObject::Name(const char* name) {
  // body_ is only "{" until the first member, so a size above 1 means a comma is needed first.
  if (body_.size() > 1) body_.push_back(',');
  body_ += JsonQuoted(name) + ":";
}

JsonObject& JsonObject::Text(const char* name, const std::string& utf8) {
  Name(name);
  body_ += JsonQuoted(utf8);
  return *this;
}

JsonObject& JsonObject::Number(const char* name, int64_t n) {
  Name(name);
  body_ += std::to_string(n);
  return *this;
}

JsonObject& JsonObject::Flag(const char* name, bool on) {
  Name(name);
  body_ += on ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Json(const char* name, const std::string& json) {
  Name(name);
  body_ += json;
  return *this;
}

}  // namespace ecfsim::web
