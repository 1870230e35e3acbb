#include "replies.h"

#include <cstdio>
#include <cstdlib>

namespace ecfsim {

namespace {

constexpr int kFieldOffset = 4;
const char kDefaultCmc7[] = "<00100010<0010000010>000100000001:";

std::string ReadingText(const std::string& frame, const ReplySettings& settings) {
  if (!settings.reading_text.empty()) return settings.reading_text;
  return DefaultReading(frame);
}

std::string RegisterReply(const std::string& frame, const ReplySettings& settings) {
  std::string data = settings.register_data.empty() ? RegisterData(frame.substr(kFieldOffset, 3))
                                                    : settings.register_data;
  data.resize(kRegisterLength, ' ');
  if (settings.partial_register >= 0 && settings.partial_register < kRegisterLength) {
    data.resize(static_cast<size_t>(settings.partial_register));
  }
  return data;
}

}  // namespace

uint8_t StatusFor(const ReplySettings& settings, const std::string& code) {
  auto it = settings.status.find(code);
  if (it != settings.status.end()) return it->second;
  return code == "53" ? kDataFollows : kAccepted;
}

std::string RegisterData(const std::string& field) {
  char text[kRegisterLength + 8];
  std::snprintf(text, sizeof text, "%-3.3s=%026d", field.c_str(), std::atoi(field.c_str()));
  return std::string(text, kRegisterLength);
}

std::string EchoText(const std::string& command_text) { return command_text + "\nOK\n"; }

std::string DefaultReading(const std::string& frame) {
  if (frame.size() < 22) return "READING\r\nGRAND TOTAL 000000012345\r\n";
  return "READING MODE " + frame.substr(kFieldOffset, 1) + " FROM " + frame.substr(5, 8) +
         " TO " + frame.substr(13, 8) + "\r\nGRAND TOTAL 000000012345\r\n";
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
  const std::string code = frame.substr(2, 2);
  if (code == "04") return RegisterReply(frame, settings);
  if (code == "60") {
    return settings.free_text.empty() ? EchoText(frame.substr(8)) : settings.free_text;
  }
  const uint8_t status = StatusFor(settings, code);
  std::string reply(1, static_cast<char>(status));
  if (code == "16" && frame[kFieldOffset] >= '4' && frame[kFieldOffset] <= '7') {
    reply += ReadingText(frame, settings) + kEtx;
  } else if (code == "53" && status == kDataFollows) {
    reply += settings.cmc7_data.empty() ? kDefaultCmc7 : settings.cmc7_data;
  }
  return reply;
}

}  // namespace ecfsim
