/*
 * Builds the bytes the simulated printer sends back for one frame, from the frame and the
 * ReplySettings alone. BuildReply picks by command code: "04" gets 30 bytes of register data, "60"
 * gets the free text or an echo, and every other code gets one status byte, followed by a reading
 * and ETX for "16" modes '4'..'7', or CMC-7 data for "53" when its status is 2. Non-empty settings
 * replace each default. The printer's fiscal path calls SettingsAnswerFiscalCode and
 * CutRegisterAnswer too.
 */
#include "printer/replies.h"

#include <cstdio>
#include <cstdlib>

#include "decode/frame_fields.h"

namespace ecfsim {

namespace {

const char kDefaultCmc7[] = "<00100010<0010000010>000100000001:";

std::string ReadingText(const std::string& frame, const ReplySettings& settings) {
  if (!settings.reading_text.empty()) return settings.reading_text;
  return DefaultReading(frame);
}

std::string RegisterReply(const std::string& frame, const ReplySettings& settings) {
  std::string data = settings.register_data.empty() ? RegisterData(FrameFields(frame).Raw(0))
                                                    : settings.register_data;
  // Pads fixed data with spaces or truncates it to 30 before any partial cut.
  data.resize(kRegisterLength, ' ');
  CutRegisterAnswer(settings, &data);
  return data;
}

}  // namespace

uint8_t StatusFor(const ReplySettings& settings, const std::string& code) {
  auto it = settings.status.find(code);
  if (it != settings.status.end()) return it->second;
  // An unscripted "53" gets 2 so that its CMC-7 data follows.
  return code == "53" ? kDataFollows : kAccepted;
}

std::string RegisterData(const std::string& field) {
  char text[kRegisterLength + 8];
  // Field "12" gives "12 =" and 12 in 26 zero-padded digits: 3+1+26 = 30 bytes; the buffer leaves
  // room for the terminating NUL.
  std::snprintf(text, sizeof text, "%-3.3s=%026d", field.c_str(), std::atoi(field.c_str()));
  return std::string(text, kRegisterLength);
}

std::string EchoText(const std::string& command_text) { return command_text + "\nOK\n"; }

std::string DefaultReading(const std::string& frame) {
  const FrameFields fields(frame);  // "16": the mode, from, to
  // A frame shorter than its layout gets the text without fields, so Raw is never read past the
  // frame.
  if (fields.layout() == nullptr || static_cast<int>(frame.size()) < fields.layout()->send_len()) {
    return "READING\r\nGRAND TOTAL 000000012345\r\n";
  }
  return "READING MODE " + fields.Raw(0) + " FROM " + fields.Raw(1) + " TO " + fields.Raw(2) +
         "\r\nGRAND TOTAL 000000012345\r\n";
}

std::string GeneratedReading(size_t n) {
  constexpr size_t kLine = 64;
  std::string text(n, '\n');
  for (size_t i = 0; i < n; ++i) {
    if (i % kLine != kLine - 1) text[i] = static_cast<char>(32 + (i / kLine * 7 + i % kLine) % 224);
  }
  return text;
}

std::string BuildReply(const std::string& frame, const ReplySettings& settings) {
  const std::string code = FrameCode(frame);
  const FrameFields fields(frame);
  if (code == "04") return RegisterReply(frame, settings);
  if (code == "60") {
    return settings.free_text.empty() ? EchoText(fields.Raw(1)) : settings.free_text;
  }
  const uint8_t status = StatusFor(settings, code);
  std::string reply(1, static_cast<char>(status));
  if (code == "16" && fields.Char(0) >= '4' && fields.Char(0) <= '7') {
    reply += ReadingText(frame, settings) + kEtx;
  } else if (code == "53" && status == kDataFollows) {
    reply += settings.cmc7_data.empty() ? kDefaultCmc7 : settings.cmc7_data;
  }
  return reply;
}

bool SettingsAnswerFiscalCode(const std::string& code, const ReplySettings& settings) {
  if (code == "04") return !settings.register_data.empty();
  if (code == "60") return !settings.free_text.empty();
  auto scripted = settings.status.find(code);
  // A status set to 33 leaves the fiscal rules answering.
  return scripted != settings.status.end() && scripted->second != kAccepted;
}

void CutRegisterAnswer(const ReplySettings& settings, std::string* answer) {
  // -1 leaves the answer whole, a length at or past its size changes nothing, and 0 empties it.
  if (settings.partial_register >= 0 &&
      static_cast<size_t>(settings.partial_register) < answer->size()) {
    answer->resize(static_cast<size_t>(settings.partial_register));
  }
}

}  // namespace ecfsim
