#include "printer/sim_printer.h"

#include <chrono>
#include <cstdio>

#include "decode/cp1252_text.h"
#include "decode/frame_fields.h"
#include "fiscal/fiscal_rules.h"
#include "fiscal/fiscal_status.h"
#include "printer/frame_reader.h"
#include "printer/paper_roll.h"

namespace ecfsim {

namespace {

constexpr int kIdlePollMs = 20;    // how often the worker looks at the stop flag
constexpr int kByteMicros = 1042;  // one byte at 9600 baud, 10 bits per byte

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

// True for a frame that prints on the roll when it is accepted: every fiscal command but the
// register read, and the plain ones with roll lines.
bool Prints(const std::string& frame, bool fiscal) {
  const std::string code = FrameCode(frame);
  if (fiscal && IsFiscalCode(code)) return code != "04";
  return !RollLines(frame).empty();
}

}  // namespace

SimPrinter::~SimPrinter() { Stop(); }

bool SimPrinter::Start(std::string* error) {
  Stop();
  line_.reset();  // the old line lets its port go before the new one takes it
  line_ = MakeLine(listen_, error);
  if (!line_) return false;
  stop_ = false;
  line_gone_ = false;
  worker_.Start([this] { Run(); });
  return true;
}

void SimPrinter::Stop() {
  stop_ = true;
  worker_.Join();
  if (line_) line_->Close();
}

void SimPrinter::Run() {
  FrameReader reader([this](int timeout_ms) { return line_->ReadByte(timeout_ms); });
  std::string frame;
  while (!stop_) {
    FrameReader::Result r = reader.Next(&frame, kIdlePollMs);
    if (r == FrameReader::Result::kLineGone) break;
    if (r != FrameReader::Result::kFrame) continue;
    const auto arrived = std::chrono::system_clock::now();
    std::shared_ptr<FrameObserver> observer;
    Plan plan = Receive(frame, &observer);
    if (plan.hang_up) {
      line_->Close();
      Tell(observer.get(), arrived, frame, std::move(plan), Answered());
      break;
    }
    Answered answered = Answer(frame, plan);
    Tell(observer.get(), arrived, frame, std::move(plan), std::move(answered));
  }
  line_gone_ = true;
}

// After the answer is on its way, so that watching never delays it.
void SimPrinter::Tell(FrameObserver* observer, std::chrono::system_clock::time_point arrived,
                      const std::string& frame, Plan plan, Answered answered) {
  if (observer == nullptr) return;
  FrameEvent event;
  event.arrived = arrived;
  event.frame = frame;
  event.reply = std::move(answered.reply);
  event.roll = std::move(answered.roll);
  event.plan = std::move(plan);
  observer->FrameDone(std::move(event));
}

Plan SimPrinter::Receive(const std::string& frame, std::shared_ptr<FrameObserver>* observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  *observer = observer_;
  frames_.push_back(frame);
  record_file_.Write(Hex(frame) + "\n");
  arrived_.notify_all();

  Plan plan = PlanFrame(&faults_, FrameCode(frame));
  plan.replies = replies_;
  plan.paper_out = paper_out_;
  return plan;
}

SimPrinter::Answered SimPrinter::Answer(const std::string& frame, const Plan& plan) {
  Answered said;
  // The frame took this long to arrive on a real line; the pty or socket delivered it at once.
  if (plan.pacing && !PauseUntil(std::chrono::steady_clock::now() +
                                 std::chrono::microseconds(frame.size() * kByteMicros))) {
    return said;
  }
  if (!plan.answer) return said;
  if (plan.delay_ms > 0 && !Pause(plan.delay_ms)) return said;
  const std::string code = FrameCode(frame);
  // A stopped mechanism answers every frame alike and does nothing; out of paper, the status read
  // says so, and nothing that prints is carried out.
  if (plan.printer_error ||
      (plan.paper_out && (code == "00" || Prints(frame, fiscal_ != nullptr)))) {
    said.reply.assign(1, static_cast<char>(plan.printer_error ? kPrinterError : kPaperOut));
    if (!plan.lose_reply) WriteChunked(said.reply, plan);
    return said;
  }
  if (AnswerFiscal(frame, plan, &said)) return said;
  said.reply = BuildReply(frame, plan.replies);
  // The roll is written before the answer goes out, so it is complete when the driver returns.
  if (code == "60" || (!said.reply.empty() && static_cast<uint8_t>(said.reply[0]) == kAccepted)) {
    said.roll = RollLines(frame);
    AppendRoll(said.roll);
  }
  // A failed write needs no handling here: the next read finds the line gone, or we are stopping.
  if (!plan.lose_reply) WriteChunked(said.reply, plan);
  return said;
}

bool SimPrinter::AnswerFiscal(const std::string& frame, const Plan& plan, Answered* said) {
  const std::string code = FrameCode(frame);
  if (!fiscal_ || !IsFiscalCode(code) || SettingsAnswerFiscalCode(code, plan.replies)) return false;
  fiscal_->Take(frame, &said->reply, &said->roll);
  if (code == "04") CutRegisterAnswer(plan.replies, &said->reply);
  AppendRoll(said->roll);
  if (!plan.lose_reply) WriteChunked(said->reply, plan);
  return true;
}

bool SimPrinter::WriteChunked(const std::string& reply, const Plan& plan) {
  if (plan.chunk_bytes <= 0) return WriteReply(reply, plan.pacing);
  const size_t piece = static_cast<size_t>(plan.chunk_bytes);
  for (size_t at = 0; at < reply.size(); at += piece) {
    if (at > 0 && !Pause(plan.chunk_pause_ms)) return false;
    if (!WriteReply(reply.substr(at, piece), plan.pacing)) return false;
  }
  return true;
}

void SimPrinter::AppendRoll(const std::string& lines) {
  if (lines.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  roll_ += lines;
  // The file is for people and tests to read: the printed bytes, Windows-1252, as UTF-8 text.
  // A roll that cannot be written (a full disk) is a printer out of paper from now on.
  if (roll_file_.is_open() && !roll_file_.Write(Cp1252ToUtf8(lines))) paper_out_ = true;
}

bool SimPrinter::Pause(int ms) {
  return PauseUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

bool SimPrinter::PauseUntil(std::chrono::steady_clock::time_point until) {
  while (!stop_) {
    auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        until - now, std::chrono::milliseconds(kIdlePollMs)));
  }
  return false;
}

bool SimPrinter::WriteReply(const std::string& reply, bool pacing) {
  if (!pacing) return line_->Write(reply, stop_);
  // Each byte reaches the far end one byte time after the one before, on a schedule kept from
  // the start so that late wake-ups do not add up.
  auto at = std::chrono::steady_clock::now();
  for (char c : reply) {
    at += std::chrono::microseconds(kByteMicros);
    if (!PauseUntil(at) || !line_->Write(std::string(1, c), stop_)) return false;
  }
  return true;
}

std::vector<std::string> SimPrinter::Frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

size_t SimPrinter::FrameCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_.size();
}

bool SimPrinter::WaitForFrames(size_t count, int timeout_ms) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return frames_.size() >= count; });
}

bool SimPrinter::SetRecordFile(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_file_.Open(path, AppendFile::Kind::kBytes, error);
}

std::string SimPrinter::PaperRoll() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return roll_;
}

bool SimPrinter::SetRollFile(const std::string& path, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  paper_out_ = false;  // a new roll
  return roll_file_.Open(path, AppendFile::Kind::kText, error);
}

void SimPrinter::SetStatus(const std::string& code, uint8_t status) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.status[code] = status;
}

void SimPrinter::SetSilent(const std::string& code, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.silent[code] = frames;
}

void SimPrinter::SetLostReply(const std::string& code, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.lost_reply[code] = frames;
}

void SimPrinter::SetDelay(int ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.delay_ms = ms;
}

void SimPrinter::SetPartialReply(int bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.partial_register = bytes;
}

void SimPrinter::SetPacing(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.pacing = on;
}

void SimPrinter::SetChunks(int bytes, int pause_ms) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.chunk_bytes = bytes;
  faults_.chunk_pause_ms = pause_ms;
}

void SimPrinter::SetHangUpAfter(int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.hang_up_after = frames;
}

void SimPrinter::SetReadingText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.reading_text = text;
}

void SimPrinter::SetCmc7Data(const std::string& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.cmc7_data = data;
}

void SimPrinter::SetFreeText(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.free_text = text;
}

void SimPrinter::SetRegisterData(const std::string& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.register_data = data;
}

bool SimPrinter::EnableFiscal(const std::string& state_file, std::string* error,
                              FiscalPrinter::Clock clock) {
  fiscal_.reset();  // lets go of its state file first: the new memory may be kept in the same
  auto fiscal = std::make_unique<FiscalPrinter>(clock);
  if (!state_file.empty() && !fiscal->UseStateFile(state_file, error)) return false;
  fiscal_ = std::move(fiscal);
  return true;
}

void SimPrinter::ResetBehaviours() {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_ = ReplySettings();
  faults_ = Faults();
}

void SimPrinter::SetObserver(std::shared_ptr<FrameObserver> observer) {
  std::lock_guard<std::mutex> lock(mutex_);
  observer_ = std::move(observer);
}

void SimPrinter::SetPaperOut(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  paper_out_ = on;
}

void SimPrinter::SetPrinterError(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  faults_.printer_error = on;
}

SimPrinter::Behaviours SimPrinter::CurrentBehaviours() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Behaviours now;
  now.replies = replies_;
  now.faults = faults_;
  now.paper_out = paper_out_;
  return now;
}

}  // namespace ecfsim
