// The export and import tables of the built DLLs and of the test host.
#include <gtest/gtest.h>

#include "expected_answers.h"
#include "pe_checks.h"
#include "wine_session.h"

namespace wine_tests {
namespace {

class PeTables : public testing::TestWithParam<Deliverable> {};

TEST_P(PeTables, ExportsExactlyTheInterfaceByNameAtItsOrdinals) {
  ExpectDriverExports(DriversDir() + "/" + GetParam().file, Target() == WindowsTarget::Win64);
}

TEST_P(PeTables, ImportsOnlyFromSystemDlls) { ExpectSystemImportsOnly(DriversDir() + "/" + GetParam().file); }

INSTANTIATE_TEST_SUITE_P(Deliverables, PeTables, testing::ValuesIn(Deliverables()),
                         [](const auto& info) { return info.param.name; });

// The test host is linked statically too: the prefix holds no MinGW DLL.
TEST(TestHost, ImportsOnlyFromSystemDlls) { ExpectSystemImportsOnly(HostExe()); }

}  // namespace
}  // namespace wine_tests
