/*
 * Checks the two halves of handling an export progress value: reading the number from a command's
 * payload and turning it into a whole percent. read_number_argument accepts any finite JSON number
 * used here, integer or not, and otherwise returns an error naming the command and key.
 * export_progress_percent then accepts any double, including NaN and infinities, and gives 0 to
 * 100.
 */
#include "src/lib/page_commands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/core/command_args.hpp"

using zentrope_desktop_lib::export_progress_percent;

TEST(ExportProgress, PercentIsClampedAndRoundedHalfAwayFromZero) {
  struct Case {
    double progress;
    std::uint64_t percent;
  } cases[] = {
      {0.42, 42},  {0.425, 43},
      {0.285, 28}, {0.005, 1},
      {1.5, 100},  {1e300, 100},
      {-3, 0},     {0, 0},
      {1, 100},    {std::numeric_limits<double>::quiet_NaN(), 0},
      {-0.0, 0},   {std::numeric_limits<double>::infinity(), 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(export_progress_percent(c.progress), c.percent) << c.progress;
  }
}

TEST(ExportProgress, ArgumentErrorsNameTheCommandAndKey) {
  auto read = [](shell::CommandPayload payload) {
    shell::CommandCall call;
    call.name = "set_export_progress";
    call.payload = std::move(payload);
    return shell::read_number_argument(call, "set_export_progress", "progress");
  };
  // JSON integers are accepted and widened to double. The next call shows that the reader neither
  // limits the range nor objects to extra keys.
  EXPECT_EQ(read(nlohmann::json{{"progress", 1}}).value(), 1.0);
  EXPECT_EQ(read(nlohmann::json{{"progress", -2}, {"extra", "ignored"}}).value(), -2.0);
  EXPECT_EQ(read(nlohmann::json{{"progress", 0.5}}).value(), 0.5);
  struct Case {
    shell::CommandPayload payload;
    std::string error;
  } cases[] = {
      {nlohmann::json::object(), "command set_export_progress missing required key progress"},
      {std::vector<std::uint8_t>{1, 2},
       "command set_export_progress expected a value for key progress but the IPC call used a "
       "bytes payload"},
      {nlohmann::json{{"progress", "0.5"}},
       "invalid args `progress` for command `set_export_progress`: invalid type: string \"0.5\", "
       "expected f64"},
      {nlohmann::json{{"progress", true}},
       "invalid args `progress` for command `set_export_progress`: invalid type: boolean `true`, "
       "expected f64"},
      {nlohmann::json{{"progress", nullptr}},
       "invalid args `progress` for command `set_export_progress`: invalid type: null, expected "
       "f64"},
      {nlohmann::json{{"progress", nlohmann::json::array()}},
       "invalid args `progress` for command `set_export_progress`: invalid type: sequence, "
       "expected f64"},
  };
  // A byte payload has no keys, so its error differs from that of an object without the key. Text
  // such as "0.5" and booleans are not converted to numbers.
  for (const Case& c : cases) {
    auto r = read(c.payload);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, c.error);
  }
}
