// The few pieces of JSON the page's events are made of: strings, numbers, objects and arrays.
// Text given here is UTF-8 already (the printer's bytes are decoded before they come here).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ecfsim::web {

// "text" with quotes, backslashes and control characters escaped.
std::string JsonQuoted(const std::string& utf8);

// [a,b,c] of items that are JSON already.
std::string JsonArray(const std::vector<std::string>& items);

// An object written member by member: JsonObject().Text("a", "x").Number("n", 2).Close().
class JsonObject {
 public:
  JsonObject& Text(const char* name, const std::string& utf8);
  JsonObject& Number(const char* name, int64_t n);
  JsonObject& Flag(const char* name, bool on);
  // A member whose value is JSON already (an object, an array).
  JsonObject& Json(const char* name, const std::string& json);
  std::string Close() const { return body_ + "}"; }

 private:
  void Name(const char* name);
  std::string body_ = "{";
};

}  // namespace ecfsim::web
