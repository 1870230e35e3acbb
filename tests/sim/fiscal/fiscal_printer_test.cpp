// The fiscal printer: its memory kept in a state file, one printer per file, every accepted frame
// stored before it is answered.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "fiscal_memory.h"
#include "fiscal_printer.h"
#include "fiscal_status.h"
#include "fiscal_test_support.h"
#include "memory_file.h"

namespace {

using ecfsim::FiscalPrinter;
using fiscaltest::BuildFrame;
using fiscaltest::Frames;
using fiscaltest::Join;
using fiscaltest::kDay;
using fiscaltest::kMonday;
using fiscaltest::Sale;

const Frames kTables = fiscaltest::Tables();

TEST_F(StateFileTest, ARestartContinuesTheCountersAndTheReceiptInProgress) {
  std::string error;
  {
    FiscalPrinter fiscal([] { return kMonday; });
    ASSERT_TRUE(fiscal.UseStateFile(path_, &error)) << error;
    for (const std::string& f :
         Join(kTables, {Sale("1", "10,00"), BuildFrame("10", {"1", "", "10,00"}),
                        BuildFrame("09", {""}), Sale("2", "3,00")})) {
      ASSERT_EQ(fiscal.Apply(f), ecfsim::kFiscalAccepted);
    }
  }
  FiscalPrinter again([] { return kMonday; });
  ASSERT_TRUE(again.UseStateFile(path_, &error)) << error;
  EXPECT_EQ(again.Apply(Sale("1", "4,00")), ecfsim::kFiscalAccepted);  // the same receipt
  EXPECT_EQ(again.Apply(BuildFrame("10", {"1", "", "10,00"})), ecfsim::kFiscalAccepted);
  EXPECT_EQ(again.Apply(BuildFrame("09", {""})), ecfsim::kFiscalAccepted);
  EXPECT_EQ(again.Register("002"), "002=00000000000000000000000002");
  EXPECT_EQ(again.Register("001"), "001=00000000000000000000002000");
  EXPECT_EQ(again.Memory().receipt.items.size(), 2u);
}

// Only a file that does not exist starts a new memory; one that is there but cannot be read
// stops the printer and stays as it was.
TEST_F(StateFileTest, AFileThatCannotBeOpenedIsRefusedAndLeftAsItIs) {
  ASSERT_EQ(symlink("fiscal.state", path_.c_str()), 0);  // a loop: open fails with ELOOP
  FiscalPrinter fiscal;
  std::string error;
  EXPECT_FALSE(fiscal.UseStateFile(path_, &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
  char target[64] = {0};
  EXPECT_EQ(readlink(path_.c_str(), target, sizeof target - 1), 12) << "replaced";
  unlink(path_.c_str());

  ASSERT_EQ(mkdir(path_.c_str(), 0755), 0);  // a directory in its place
  EXPECT_FALSE(fiscal.UseStateFile(path_, &error));
  EXPECT_TRUE(std::filesystem::is_directory(path_));
  rmdir(path_.c_str());

  if (geteuid() != 0) {  // root reads a file whatever its mode
    const std::string text = "ecfsim-fiscal-memory 1\nend\n";
    ASSERT_TRUE(ecfsim::WriteFileAtomically(path_, text, &error)) << error;
    ASSERT_EQ(chmod(path_.c_str(), 0), 0);
    EXPECT_FALSE(fiscal.UseStateFile(path_, &error));
    chmod(path_.c_str(), 0600);
    EXPECT_EQ(simtest::ReadFile(path_), text);
  }
}

TEST_F(StateFileTest, ASecondPrinterOnTheSameFileIsRefusedUntilTheFirstEnds) {
  std::string error;
  auto first = std::make_unique<FiscalPrinter>([] { return kMonday; });
  ASSERT_TRUE(first->UseStateFile(path_, &error)) << error;
  ASSERT_EQ(first->Apply(kTables[0]), ecfsim::kFiscalAccepted);
  {
    FiscalPrinter second;
    EXPECT_FALSE(second.UseStateFile(path_, &error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
  }
  ASSERT_EQ(first->Apply(kTables[1]), ecfsim::kFiscalAccepted);  // still the only writer
  first.reset();
  FiscalPrinter third;
  ASSERT_TRUE(third.UseStateFile(path_, &error)) << error;
  EXPECT_EQ(third.Memory().payment_forms.size(), 2u);
}

TEST_F(StateFileTest, TemporaryFilesOfAKilledRunAreRemovedAtStart) {
  const std::string stale = path_ + ".tmp-a1B2c3";
  const std::string other = path_ + ".backup";  // not ours: six characters after a dot as well
  for (const std::string& f : {stale, other}) std::fclose(std::fopen(f.c_str(), "w"));
  FiscalPrinter fiscal;
  std::string error;
  ASSERT_TRUE(fiscal.UseStateFile(path_, &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(other));
  ASSERT_EQ(fiscal.Apply(kTables[0]), ecfsim::kFiscalAccepted);
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    names.insert(e.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"fiscal.state", "fiscal.state.backup"}));
}

// A frame that would take a total or counter past what its register shows is refused, so none
// ever wraps or goes back; the same frame is taken while there is just room for it.
TEST_F(StateFileTest, TotalsAndCountersAtTheirLimitsRefuseWhatWouldPassThem) {
  using ecfsim::FiscalMemory;
  struct Case {
    const char* name;
    int64_t* (*value)(FiscalMemory*);
    int64_t limit;
    int64_t step;  // what the frame adds
    std::string frame;
  };
  const Case cases[] = {
      {"grand total", [](FiscalMemory* m) { return &m->counters.grand_total; }, ecfsim::kMaxTotal,
       10, Sale("1", "0,10")},
      {"receipt counter", [](FiscalMemory* m) { return &m->counters.receipts; }, ecfsim::kMaxCount,
       1, Sale("1", "0,10")},
      {"X report counter", [](FiscalMemory* m) { return &m->counters.x_reports; },
       ecfsim::kMaxCount, 1, BuildFrame("08", {"0"})},
      {"day of non-linked documents", [](FiscalMemory* m) { return &m->day.non_linked; },
       ecfsim::kMaxTotal, 10, BuildFrame("42", {"1", "", "0,10"})},
  };
  for (const Case& c : cases) {
    for (const bool room : {false, true}) {
      FiscalMemory m;
      m.tax_rates[1] = {1800, 'T'};
      m.payment_forms[1] = "DINHEIRO";
      m.non_linked_forms[1] = "SANGRIA";
      *c.value(&m) = c.limit - c.step + (room ? 0 : 1);
      // A memory a printer could hold: its day dated, every document numbered (the operation
      // counter reaches its limit with the receipts or the X reports), the day's amounts those
      // of its documents.
      m.day_date = 20261214;
      m.last_document = 20261214100000;
      const ecfsim::Counters& k = m.counters;
      if (m.day.non_linked != 0) m.counters.non_linked_documents = 1;
      m.counters.operations = k.receipts + k.x_reports + k.non_linked_documents;
      m.grand_total_at_z = k.grand_total;
      std::string error;
      ASSERT_TRUE(ecfsim::WriteFileAtomically(path_, ecfsim::SaveMemory(m), &error)) << error;
      FiscalPrinter fiscal([] { return kMonday; });
      ASSERT_TRUE(fiscal.UseStateFile(path_, &error)) << c.name << ": " << error;
      EXPECT_EQ(fiscal.Apply(c.frame), room ? ecfsim::kFiscalAccepted : ecfsim::kTotalFull)
          << c.name << (room ? " with room" : "");
      FiscalMemory after = fiscal.Memory();
      EXPECT_EQ(*c.value(&after), room ? c.limit : c.limit - c.step + 1) << c.name;
    }
  }
}

TEST_F(StateFileTest, AMemoryThatCannotBeStoredRefusesTheFrameAndKeepsItsState) {
  std::string error;
  FiscalPrinter fiscal([] { return kMonday; });
  ASSERT_TRUE(fiscal.UseStateFile(path_, &error)) << error;
  ASSERT_EQ(fiscal.Apply(kTables[0]), ecfsim::kFiscalAccepted);
  const std::string before = ecfsim::SaveMemory(fiscal.Memory());
  std::filesystem::remove_all(dir_);  // nowhere to write now
  EXPECT_EQ(fiscal.Apply(kTables[1]), ecfsim::kMemoryNotStored);
  EXPECT_EQ(ecfsim::SaveMemory(fiscal.Memory()), before);
}

}  // namespace
