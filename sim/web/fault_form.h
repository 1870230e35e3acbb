// The changes the page asks of the printer while it runs, as the form it posts: one action and its
// values, applied from the next frame on.
//
//   action=paper-out&on=1            out of paper (on=0: a new roll)
//   action=printer-error&on=1        a stopped mechanism (on=0: working again)
//   action=no-answer&code=05&frames=1    code empty: any command; frames a count or "all"
//   action=lost-reply&code=&frames=1     carried out, answer not sent
//   action=delay&ms=500              a pause before every answer (0: none)
//   action=partial&bytes=10          only so many of the 30 bytes of a register read (-1: all)
//   action=options&text=--status 05=70 --pace    any behaviour option of the command line
//   action=clear                     every fault and answer setting back to its default
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "printer/sim_printer.h"

namespace ecfsim::web {

using Form = std::map<std::string, std::string>;

// application/x-www-form-urlencoded: name=value pairs joined by '&', '+' a blank, %XX a byte.
// False for a malformed escape.
bool ParseForm(const std::string& body, Form* form);

// Command-line options as a shell splits them: words between blanks, "..." and '...' keep blanks.
// False for an unclosed quote.
bool SplitOptions(const std::string& text, std::vector<std::string>* args);

// Applies behaviour options of the command line to the running printer: all of them, or none and
// the reason in *error.
using ApplyOptions = std::function<bool(const std::vector<std::string>& args, std::string* error)>;

// Carries out the form's action on the printer. False with a reason for an unknown action or a bad
// value; nothing is changed then.
bool ApplyFaultForm(const Form& form, SimPrinter* printer, const ApplyOptions& apply_options,
                    std::string* error);

}  // namespace ecfsim::web
