// Start-up comparison of programs that open the client's start page: time from exec until the
// page's logo colour is on screen, read from the X server from outside, and the memory of the
// whole process tree a fixed time after that. The programs run in turns, round after round, so
// that drift in the machine touches all of them alike.
//
//   startup_compare [--rounds N] [--settle-ms MS] NAME=PROGRAM[,ARG...] ...
//
// Ratios are given against the last program named. Needs DISPLAY (run it in the test world).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned long kLogoColour = 0x0891b2;
// The logo is a 72x72 square, mostly of its colour; a few stray pixels (a loader dot) are not it.
constexpr int kLogoPixels = 400;
// The page centres its content in a centred window, so the logo (72 px wide) lands on the screen's
// middle column, at a height the window decorations shift a little. A narrow strip keeps each look
// short, for a finer reading and less work for the X server while the program draws.
constexpr int kRegionWidth = 64;
constexpr int kRegionHeight = 480;
constexpr auto kPollInterval = 2ms;
constexpr auto kPaintTimeout = 30s;

struct Program {
  std::string name;
  std::vector<std::string> argv;
};

struct Sample {
  double first_paint_ms = 0;
  double pss_mib = 0;
  int processes = 0;
  // Memory no other process shares; unlike PSS it does not shrink when other programs on the
  // machine map the same libraries.
  double private_mib = 0;
  double look_ms = 0;  // the time one look at the screen takes: the resolution of first_paint_ms
};

class ScreenWatch {
 public:
  ScreenWatch() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) {
      std::fprintf(stderr, "cannot open the X display\n");
      std::exit(2);
    }
    int screen = XDefaultScreen(display_);
    root_ = XRootWindow(display_, screen);
    int width = XDisplayWidth(display_, screen);
    int height = XDisplayHeight(display_, screen);
    x_ = (width - kRegionWidth) / 2;
    y_ = (height - kRegionHeight) / 2;
  }
  ~ScreenWatch() { XCloseDisplay(display_); }
  ScreenWatch(const ScreenWatch&) = delete;
  ScreenWatch& operator=(const ScreenWatch&) = delete;

  bool shows_logo() const {
    XImage* image =
        XGetImage(display_, root_, x_, y_, kRegionWidth, kRegionHeight, XAllPlanes(), ZPixmap);
    if (image == nullptr) return false;
    bool found = logo_pixels(*image) >= kLogoPixels;
    XDestroyImage(image);
    return found;
  }

 private:
  // Reads the pixels in place where their layout is the host's own (always so with a local
  // Xvfb): going through XGetPixel would make one look several milliseconds long.
  static int logo_pixels(XImage& image) {
    const bool native =
        image.bits_per_pixel == 32 && image.red_mask == 0xff0000 && image.green_mask == 0xff00 &&
        image.blue_mask == 0xff &&
        (image.byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    int matches = 0;
    for (int row = 0; row < kRegionHeight; ++row) {
      const char* line = image.data + static_cast<std::ptrdiff_t>(row) * image.bytes_per_line;
      for (int col = 0; col < kRegionWidth; ++col) {
        unsigned long pixel = 0;
        if (native) {
          std::uint32_t value = 0;
          std::memcpy(&value, line + static_cast<std::ptrdiff_t>(col) * 4, sizeof value);
          pixel = value;
        } else {
          pixel = XGetPixel(&image, col, row);
        }
        if ((pixel & 0xffffff) == kLogoColour && ++matches >= kLogoPixels) return matches;
      }
    }
    return matches;
  }

  Display* display_;
  Window root_;
  int x_ = 0;
  int y_ = 0;
};

std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> out;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return out;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (*end != '\0' || pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold spaces; the parent follows the state after the last ')'.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    out[static_cast<pid_t>(pid)] = static_cast<pid_t>(ppid);
  }
  closedir(proc);
  return out;
}

std::vector<pid_t> process_tree(pid_t root) {
  std::map<pid_t, pid_t> parent = parents();
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, ppid] : parent) {
      if (ppid == tree[i]) tree.push_back(pid);
    }
  }
  return tree;
}

struct Memory {
  double pss_kib = 0;
  double private_kib = 0;
};

std::optional<Memory> memory_of(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  if (!rollup) return std::nullopt;
  Memory m;
  std::string key;
  double kib = 0;
  while (rollup >> key) {
    if (key == "Pss:" && rollup >> kib) m.pss_kib = kib;
    if ((key == "Private_Clean:" || key == "Private_Dirty:") && rollup >> kib) m.private_kib += kib;
    rollup.ignore(1 << 20, '\n');
  }
  return m;
}

pid_t spawn(const Program& program) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : program.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

void stop_tree(pid_t root) {
  std::vector<pid_t> tree = process_tree(root);
  kill(root, SIGTERM);
  auto end = Clock::now() + 5s;
  int status = 0;
  while (waitpid(root, &status, WNOHANG) == 0 && Clock::now() < end)
    std::this_thread::sleep_for(10ms);
  for (pid_t pid : tree) kill(pid, SIGKILL);
  waitpid(root, &status, 0);
}

std::optional<Sample> measure(const ScreenWatch& screen, const Program& program,
                              std::chrono::milliseconds settle) {
  auto clear_by = Clock::now() + 10s;
  while (screen.shows_logo()) {
    if (Clock::now() > clear_by) {
      std::fprintf(stderr, "the logo colour is on screen before %s starts\n", program.name.c_str());
      return std::nullopt;
    }
    std::this_thread::sleep_for(50ms);
  }

  Clock::time_point start = Clock::now();
  pid_t pid = spawn(program);
  bool painted = false;
  int looks = 0;
  Clock::duration looking{};
  while (Clock::now() - start < kPaintTimeout) {
    Clock::time_point before = Clock::now();
    painted = screen.shows_logo();
    looking += Clock::now() - before;
    ++looks;
    if (painted) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  Sample sample;
  sample.first_paint_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  sample.look_ms = std::chrono::duration<double, std::milli>(looking).count() / looks;
  if (!painted) {
    std::fprintf(stderr, "%s: no first paint within %lld s\n", program.name.c_str(),
                 static_cast<long long>(kPaintTimeout.count()));
    stop_tree(pid);
    return std::nullopt;
  }

  std::this_thread::sleep_for(settle);
  for (pid_t member : process_tree(pid)) {
    if (auto m = memory_of(member)) {
      sample.pss_mib += m->pss_kib / 1024.0;
      sample.private_mib += m->private_kib / 1024.0;
      ++sample.processes;
    }
  }
  stop_tree(pid);
  return sample;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The value a fraction `q` of the way through the sorted values (nearest rank).
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  auto at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: startup_compare [--rounds N] [--settle-ms MS] NAME=PROGRAM[,ARG...] ...\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  long settle_ms = 2000;
  std::vector<Program> programs;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--settle-ms" && i + 1 < argc) {
      settle_ms = std::atol(argv[++i]);
    } else if (std::size_t eq = arg.find('='); eq != std::string::npos && eq > 0) {
      Program p{arg.substr(0, eq), {}};
      std::istringstream parts(arg.substr(eq + 1));
      for (std::string part; std::getline(parts, part, ',');) p.argv.push_back(part);
      if (p.argv.empty()) usage();
      programs.push_back(std::move(p));
    } else {
      usage();
    }
  }
  if (programs.empty() || rounds < 1) usage();

  ScreenWatch screen;
  const auto settle = std::chrono::milliseconds(settle_ms);
  // One untimed turn each first, so that every program meets the same warm file cache.
  for (const Program& p : programs) measure(screen, p, 0ms);

  std::vector<std::vector<Sample>> samples(programs.size());
  for (int round = 1; round <= rounds; ++round) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      auto s = measure(screen, programs[i], settle);
      if (!s) return 1;
      std::printf(
          "round %d  %-14s first paint %7.1f ms  PSS %6.1f MiB  private %6.1f MiB  (%d processes, "
          "%.1f ms a look)\n",
          round, programs[i].name.c_str(), s->first_paint_ms, s->pss_mib, s->private_mib,
          s->processes, s->look_ms);
      std::fflush(stdout);
      samples[i].push_back(*s);
    }
  }

  struct Medians {
    double paint;
    double pss;
    double priv;
    double paint_low, paint_high;  // the middle half of the rounds' first paints
  };
  std::vector<Medians> medians;
  for (const std::vector<Sample>& runs : samples) {
    std::vector<double> paint, pss, priv;
    for (const Sample& s : runs) {
      paint.push_back(s.first_paint_ms);
      pss.push_back(s.pss_mib);
      priv.push_back(s.private_mib);
    }
    medians.push_back(
        {median(paint), median(pss), median(priv), quantile(paint, 0.25), quantile(paint, 0.75)});
  }
  const Medians& base = medians.back();
  std::printf("\nmedians of %d rounds, memory %ld ms after first paint; ratios against %s\n",
              rounds, settle_ms, programs.back().name.c_str());
  std::printf("%-14s %15s %6s %15s %9s %6s %13s %6s\n", "program", "first paint ms", "ratio",
              "middle half ms", "PSS MiB", "ratio", "private MiB", "ratio");
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Medians& m = medians[i];
    std::printf("%-14s %15.1f %6.2f %7.1f-%-7.1f %9.1f %6.2f %13.1f %6.2f\n",
                programs[i].name.c_str(), m.paint, m.paint / base.paint, m.paint_low, m.paint_high,
                m.pss, m.pss / base.pss, m.priv, m.priv / base.priv);
  }
  // The first program against each of the others, as the targets are stated.
  std::printf("\n");
  for (std::size_t i = 1; i < programs.size(); ++i) {
    std::printf("%s against %s: first paint %.2f, PSS %.2f\n", programs[0].name.c_str(),
                programs[i].name.c_str(), medians[0].paint / medians[i].paint,
                medians[0].pss / medians[i].pss);
  }
  return 0;
}
