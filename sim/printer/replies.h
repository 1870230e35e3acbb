// What the simulated printer answers to a frame, decided from the frame and the settings alone.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ecfsim {

constexpr uint8_t kAccepted = 33;    // '!': the printer accepted the command
constexpr uint8_t kDataFollows = 2;  // status of "53" when CMC-7 data follows it
constexpr char kEtx = 3;             // ends the data stream of a reading ("16", modes '4'..'7')
constexpr int kRegisterLength = 30;  // the answer to a register read ("04")

// Settings of the answers that tests and the command line may change.
struct ReplySettings {
  std::map<std::string, uint8_t> status;  // status byte by command code; others get '!'
  int partial_register = -1;              // bytes sent of the 30 of "04"; -1: all
  std::string register_data;              // "04" answer; empty: derived from the register field
  std::string reading_text;               // "16" stream before its ETX; empty: a default text
  std::string cmc7_data;                  // "53" data after status 2; empty: a default line
  std::string free_text;                  // "60" answer; empty: an echo of the command text
};

// The status byte the printer gives for a code ("53" defaults to 2: data follows).
uint8_t StatusFor(const ReplySettings& settings, const std::string& code);

// 30 bytes of register data for a register field: the field, '=', and its number in 26 digits.
std::string RegisterData(const std::string& field);

// The default answer to a raw command text.
std::string EchoText(const std::string& command_text);

// The default reading for a frame of code "16": its mode and its two fields, and a total.
std::string DefaultReading(const std::string& frame);

// A reading of n bytes for long streams: lines of 63 bytes (32..255 and never 0 or 3) ended by
// LF, so a reading of 64 * k bytes holds exactly k line feeds.
std::string GeneratedReading(size_t n);

// Every byte the printer sends back for one frame (the frame is whole; its code is at offset 2).
std::string BuildReply(const std::string& frame, const ReplySettings& settings);

// True when the settings, not the fiscal rules, answer a fiscal code: a status other than 33 set
// for it, fixed register data for "04", or a fixed answer to raw commands ("60"). Such a frame
// changes nothing in the fiscal memory.
bool SettingsAnswerFiscalCode(const std::string& code, const ReplySettings& settings);

// A register answer cut to settings.partial_register bytes, when that is set and shorter.
void CutRegisterAnswer(const ReplySettings& settings, std::string* answer);

}  // namespace ecfsim
