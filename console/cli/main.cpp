// velmora: the console's Send from the command line. It runs the same form logic as the window,
// with the options in place of the controls: one Send, then Exit.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/output.h"
#include "form.h"
#include "module_loader.h"
#include "texts.h"

namespace velmora {

namespace {

class CliView : public View {
 public:
  explicit CliView(const CliOptions& options) : options_(options) {}

  std::string CommandText() override { return options_.command; }
  std::string DeviceText() override { return options_.device; }
  std::string TimeoutText() override { return options_.timeout; }
  void SetStatus(const char*) override {}
  void RepaintStatus() override {}
  void ClearEntries() override {}
  void RepaintEntries() override {}
  // The reply's lines as they are: they are the printer's bytes, not the console's texts.
  void SetEntries(const std::vector<std::string>& entries) override {
    for (const std::string& line : entries) {
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fputc('\n', stdout);
    }
    std::fflush(stdout);
  }
  void ShowError(const char* text, const char*) override {
    WriteMessage(text);
    failed_ = true;
  }
  void ShowReadError(const char* path, int error_number) override {
    std::string text =
        std::string("Cannot open file \"") + path + "\". " + std::strerror(error_number);
    WriteMessage(text.c_str());
    failed_ = true;
  }
  void CloseForm() override {}

  bool failed() const { return failed_; }

 private:
  const CliOptions& options_;
  bool failed_ = false;
};

}  // namespace

}  // namespace velmora

int main(int argc, char** argv) {
  using namespace velmora;
  CliOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s: %s\n%s", kCliProgram, error.c_str(),
                 Usage(kCliProgram, kCliLibrary).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(Usage(kCliProgram, kCliLibrary).c_str(), stdout);
    return 0;
  }
  CliView view(options);
  TfrmVelmora form(&view, SystemModuleLoader(), kCliLibrary);
  form.btEnviarClick();
  form.btSairClick();
  return view.failed() ? 1 : 0;
}
