/*
 * Parses the page's URL-encoded form and splits option text as a shell would, then turns one form
 * action into a call on the printer. Each branch checks all of its values before it calls the
 * printer, so a rejected form changes nothing except through the options callback, which keeps its
 * own all-or-none rule.
 */
#include "web/fault_form.h"

#include <cctype>
#include <cstdlib>

namespace ecfsim::web {

namespace {

// -1 for any character that is not a hex digit; Unescape takes that as a malformed escape.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out->push_back(' ');
    } else if (text[i] != '%') {
      out->push_back(text[i]);
    } else {
      // '%' needs two more characters: for "%4" (size 2, i 0), i + 2 is 2, not below 2, so the
      // form is refused.
      if (i + 2 >= text.size()) return false;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      // For example "%2F" gives 2 * 16 + 15 = 47, the byte '/'; i then skips the two digits.
      out->push_back(static_cast<char>(high * 16 + low));
      i += 2;
    }
  }
  return true;
}

bool ParseNumber(const std::string& text, long low, long high, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first non-digit, so "5x" leaves end on 'x' and fails; numbers outside
  // [low, high] fail too, which also bounds the cast to int.
  if (*end != '\0' || v < low || v > high) return false;
  *value = static_cast<int>(v);
  return true;
}

std::string Value(const Form& form, const char* name) {
  auto it = form.find(name);
  return it == form.end() ? std::string() : it->second;
}

bool IsCode(const std::string& code) {
  return code.size() == 2 && std::isdigit(static_cast<unsigned char>(code[0])) &&
         std::isdigit(static_cast<unsigned char>(code[1]));
}

// code (two digits, or empty for any command) and frames (a count, or "all").
bool CodeAndFrames(const Form& form, std::string* code, int* frames) {
  *code = Value(form, "code");
  // A missing or empty code means any command; anything else must be exactly two ASCII digits.
  if (code->empty()) {
    *code = SimPrinter::kAnyCode;
  } else if (!IsCode(*code)) {
    return false;
  }
  const std::string count = Value(form, "frames");
  if (count == "all") {
    *frames = SimPrinter::kAlways;
    return true;
  }
  // A missing "frames" gives an empty string, which ParseNumber refuses.
  return ParseNumber(count, 0, 1000000, frames);
}

bool OnOff(const Form& form, bool* on) {
  const std::string value = Value(form, "on");
  // Only "0" and "1" are accepted; a missing "on" counts as bad.
  if (value != "0" && value != "1") return false;
  *on = value == "1";
  return true;
}

}  // namespace

bool ParseForm(const std::string& body, Form* form) {
  form->clear();
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string pair = body.substr(start, end - start);
    // A pair without '=' has npos here: substr(0, npos) takes all of it as the name, and the value
    // stays empty.
    const size_t eq = pair.find('=');
    std::string name, value;
    if (!Unescape(pair.substr(0, eq), &name) ||
        (eq != std::string::npos && !Unescape(pair.substr(eq + 1), &value))) {
      return false;
    }
    // Empty names are skipped, so "&&" and a leading or trailing '&' add nothing; a repeated name
    // keeps its last value.
    if (!name.empty()) (*form)[name] = value;
    start = end + 1;
  }
  return true;
}

// A quote opens a word even when it is empty, so '' gives an empty argument. Quoted and plain text
// that touch join into one word: a"b c" gives "ab c". The other quote kind is kept literally
// inside quotes.
bool SplitOptions(const std::string& text, std::vector<std::string>* args) {
  args->clear();
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (char c : text) {
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      } else {
        word.push_back(c);
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
      in_word = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      if (in_word) args->push_back(word);
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (quote != 0) return false;
  if (in_word) args->push_back(word);
  return true;
}

// An action whose values fail their check falls through to the last branch, so "paper-out" with
// on=2 reports "bad values for paper-out".
bool ApplyFaultForm(const Form& form, SimPrinter* printer, const ApplyOptions& apply_options,
                    std::string* error) {
  const std::string action = Value(form, "action");
  bool on = false;
  std::string code;
  int n = 0;
  if (action == "paper-out" && OnOff(form, &on)) {
    printer->SetPaperOut(on);
  } else if (action == "printer-error" && OnOff(form, &on)) {
    printer->SetPrinterError(on);
  } else if (action == "no-answer" && CodeAndFrames(form, &code, &n)) {
    printer->SetSilent(code, n);
  } else if (action == "lost-reply" && CodeAndFrames(form, &code, &n)) {
    printer->SetLostReply(code, n);
  } else if (action == "delay" && ParseNumber(Value(form, "ms"), 0, 3600000, &n)) {
    printer->SetDelay(n);
  } else if (action == "partial" && ParseNumber(Value(form, "bytes"), -1, 30, &n)) {
    printer->SetPartialReply(n);
  } else if (action == "clear") {
    // After the reset, paper-out is set off by its own call as well.
    printer->ResetBehaviours();
    printer->SetPaperOut(false);
  } else if (action == "options") {
    std::vector<std::string> args;
    if (!SplitOptions(Value(form, "text"), &args)) {
      *error = "an option's quote is not closed";
      return false;
    }
    // The comma expression stores the message and yields false when no options callback was given.
    return apply_options ? apply_options(args, error)
                         : (*error = "options cannot be set here", false);
  } else {
    *error = action.empty() ? "no action" : "bad values for " + action;
    return false;
  }
  return true;
}

}  // namespace ecfsim::web
