// The path command group from a hosted page: path arithmetic against Python's posixpath for the
// same inputs, and the standard directories against the test world's environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/x_tools.hpp"

using namespace testing_support;

namespace {

// Runs path functions inside a page loaded in a client window and compares the JSON that comes
// back with answers worked out separately. Each test builds a Client, which launches the app and
// waits for the page, then goes one of two ways: call invokes a command by name and its answer is
// compared with resolved or rejected, while eval_json runs the helpers under __SHELL__.path. The
// directory test also depends on environment variables and a user-dirs file, which is written
// before its Client is built.
struct Client {
  shell::App app = launch_client();
  // Initialised from app, so it has to stay declared after it: members are set up in declaration
  // order.
  WebKitWebView* view = webview_of(*app.get_window("main"));
  Client() {
    webkit_web_view_load_uri(view, "https://zentrope.app/page");
    // EXPECT rather than ASSERT, because a constructor cannot use the ASSERT macros' early return;
    // after a failed load the test carries on and reports its own failures too.
    EXPECT_TRUE(wait_for_page(view, "https://zentrope.app/page")) << current_uri(view);
  }
};

// Takes the command without its group, so "basename" is sent as "plugin:path|basename". The dumped
// JSON also serves as the script's argument expression.
nlohmann::json call(WebKitWebView* view, const std::string& cmd, const nlohmann::json& args) {
  return call_from_page(view, "plugin:path|" + cmd, args.dump());
}

// An unset variable gives "", since building a std::string from a null pointer is undefined.
// Callers therefore cannot tell unset from empty.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// What Python's posixpath answers for the same cases, in the same shape as the page's answers.
constexpr const char* kPosixpath = R"(
import json, os, posixpath, sys
cases = json.loads(sys.argv[1])
def base(p, e):
    b = posixpath.basename(p)
    return b[:-len(e)] if e and b.endswith(e) and b != e else b
print(json.dumps({
    "basename": [posixpath.basename(p) for p in cases["paths"]],
    "dirname": [posixpath.dirname(p) for p in cases["paths"]],
    "extname": [posixpath.splitext(p)[1] for p in cases["paths"]],
    "isAbsolute": [posixpath.isabs(p) for p in cases["paths"]],
    "normalize": [posixpath.normpath(p) for p in cases["paths"]],
    "basenameExt": [base(p, e) for p, e in cases["ext"]],
    "join": [posixpath.join(*parts) for parts in cases["join"]],
    "resolve": [posixpath.abspath(posixpath.join(*parts)) if parts else os.getcwd()
                for parts in cases["resolve"]],
}))
)";

// The same through the page's helpers.
constexpr const char* kFromPage = R"((async (cases) => {
  const p = __SHELL__.path;
  const each = (list, f) => Promise.all(list.map(f));
  return {
    basename: await each(cases.paths, x => p.basename(x)),
    dirname: await each(cases.paths, x => p.dirname(x)),
    extname: await each(cases.paths, x => p.extname(x)),
    isAbsolute: await each(cases.paths, x => p.isAbsolute(x)),
    normalize: await each(cases.paths, x => p.normalize(x)),
    basenameExt: await each(cases.ext, ([x, e]) => p.basename(x, e)),
    join: await each(cases.join, parts => p.join(...parts)),
    resolve: await each(cases.resolve, parts => p.resolve(...parts)),
  };
}))";

}  // namespace

TEST(Online, PathArithmeticAgreesWithPosixpath) {
  // The keys "join" and "resolve" match function names in the answers, "ext" feeds basenameExt,
  // and "paths" feeds the five others. The last path is given its length, 7, because the embedded
  // NUL would otherwise cut it to "a". One case traced: resolve of "a", "/b", "../c" restarts at
  // the absolute part, giving "/b/../c", then "/c".
  const nlohmann::json cases = {
      {"paths",
       {"",
        "/",
        "//",
        "///",
        "a",
        "a/",
        "a/b",
        "a/b/",
        "/a/b/c",
        "a//b",
        "a/./b",
        "a/../b",
        "../a",
        "../../a/b",
        "/..",
        "/../a",
        "//a/b",
        "///a//b/",
        ".",
        "..",
        "./",
        "a/b/..",
        "a/b/../..",
        "a/b/../../..",
        "a/b/./c/.",
        ".bashrc",
        "dir/.bashrc",
        "a.tar.gz",
        "a.",
        "a..b",
        "..b",
        "...",
        "/x/y.z/",
        "dir.d/file",
        "Música/Ñandú.wav",
        "日本/曲.mid",
        "a b/c d.txt",
        "~/x",
        "a\\b/c",
        std::string("a\0b/c.d", 7)}},
      // Explicit arrays: a list of two-string lists would read as an object.
      {"ext", nlohmann::json::array({
                  nlohmann::json::array({"a.tar.gz", ".gz"}),
                  nlohmann::json::array({"a.tar.gz", ".tar.gz"}),
                  nlohmann::json::array({".gz", ".gz"}),
                  nlohmann::json::array({"dir/file.txt", "txt"}),
                  nlohmann::json::array({"file.txt", ".mid"}),
                  nlohmann::json::array({"a/b/", "b"}),
                  nlohmann::json::array({"曲.mid", ".mid"}),
                  nlohmann::json::array({"x.wav", ""}),
              })},
      {"join",
       {{"a"},
        {"a", "b"},
        {"a", "/b", "c"},
        {"a", "", "b"},
        {"", "b"},
        {"a/", "b"},
        {"a", "b/"},
        {"/", "a"},
        {"a", ""},
        {"", ""},
        {"a", "../b"},
        {"/a", "/b/", "c"},
        {"Música", "Ñandú.wav"}}},
      {"resolve",
       {nlohmann::json::array(),
        {"a"},
        {"/a", "b"},
        {"a", "/b", "../c"},
        {"..", "x"},
        {"/", "..", ".."},
        {".", "a/./b/"},
        {"", ""},
        {"//a", "b"}}},
  };
  // With -c, the text after the script arrives as sys.argv[1]. The dump writes the NUL as an
  // escape, so it survives as a process argument. Relative resolve cases contain Python's working
  // directory, so both sides must run in the same one.
  auto python = tool_output({"python3", "-c", kPosixpath, cases.dump()});
  ASSERT_TRUE(python) << "python3 did not run";
  const nlohmann::json expected = nlohmann::json::parse(*python);

  Client c;
  // kFromPage is a parenthesised function, and the appended parentheses call it with the cases.
  // Promise.all keeps input order, so answer i belongs to input i.
  auto from_page = eval_json(c.view, std::string(kFromPage) + "(" + cases.dump() + ")");
  ASSERT_TRUE(from_page);
  for (const auto& [function, answers] : expected.items()) {
    // Used only in the failure message. Functions without a key of their own, such as dirname,
    // fall back to the shared paths.
    const nlohmann::json& inputs =
        function == "basenameExt" ? cases["ext"] : cases.value(function, cases["paths"]);
    // Stops before indexing: a function missing from the page's answers reads as null with size 0,
    // and indexing past the end would add nulls.
    ASSERT_EQ((*from_page)[function].size(), answers.size()) << function;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      EXPECT_EQ((*from_page)[function][i], answers[i]) << function << "(" << inputs[i] << ")";
    }
  }
}

TEST(Online, PathArgumentsAreChecked) {
  Client c;
  // Each case breaks one thing, so the message must name that key: the bad ext comes with a valid
  // path, and the list holding 1 is reported by its element's type, not as a bad sequence.
  struct Case {
    const char* cmd;
    nlohmann::json args;
    const char* error;
  } cases[] = {
      {"basename", nlohmann::json::object(), "command basename missing required key path"},
      {"dirname",
       {{"path", 3}},
       "invalid args `path` for command `dirname`: invalid type: integer `3`, expected a string"},
      {"basename",
       {{"path", "a"}, {"ext", true}},
       "invalid args `ext` for command `basename`: invalid type: boolean `true`, expected a "
       "string"},
      {"join",
       {{"paths", nlohmann::json::array()}},
       "invalid args `paths` for command `join`: expected at least one path"},
      {"join",
       {{"paths", "a/b"}},
       "invalid args `paths` for command `join`: invalid type: string \"a/b\", expected a "
       "sequence of strings"},
      {"resolve",
       {{"paths", {"a", 1}}},
       "invalid args `paths` for command `resolve`: invalid type: integer `1`, expected a string"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(call(c.view, k.cmd, k.args), rejected(k.error)) << k.cmd << " " << k.args;
  }
}

TEST(Online, ResolveDirectoryFollowsTheTestWorldsEnvironment) {
  const std::string home = env("HOME");
  // The user's own folders, as xdg-user-dirs writes them; the others are left unset.
  std::filesystem::path user_dirs =
      std::filesystem::path(env("XDG_CONFIG_HOME")) / "user-dirs.dirs";
  // An output stream does not create missing parent directories; existing ones are no error here.
  std::filesystem::create_directories(user_dirs.parent_path());
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before the client starts.
  std::ofstream(user_dirs) << "# written by the test\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n"
                              "XDG_DOWNLOAD_DIR=\"/srv/incoming\"\n";
  Client c;

  const std::string id = "app.zentrope.desktop";
  // The client runs inside this test process, so the link names the test binary.
  const std::string exe_dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  const std::string temp = env("TMPDIR").empty() ? "/tmp" : env("TMPDIR");
  // An empty value would reduce the app-config expectation to "/app.zentrope.desktop".
  ASSERT_FALSE(env("XDG_CONFIG_HOME").empty());
  ASSERT_FALSE(env("XDG_RUNTIME_DIR").empty());
  ASSERT_TRUE(env("XDG_STATE_HOME").empty());  // so its default is what is checked
  struct Case {
    const char* directory;
    // Owns its text, because most expectations are concatenated temporaries that a plain pointer
    // would outlive.
    std::string expected;
  } cases[] = {
      {"home", home},
      {"config", env("XDG_CONFIG_HOME")},
      {"data", env("XDG_DATA_HOME")},
      {"cache", env("XDG_CACHE_HOME")},
      {"state", home + "/.local/state"},
      {"runtime", env("XDG_RUNTIME_DIR")},
      {"music", home + "/Tunes"},
      {"download", "/srv/incoming"},
      {"desktop", home + "/Desktop"},  // the one user folder with a default
      {"app-config", env("XDG_CONFIG_HOME") + "/" + id},
      {"app-data", env("XDG_DATA_HOME") + "/" + id},
      {"app-cache", env("XDG_CACHE_HOME") + "/" + id},
      {"app-log", home + "/.local/state/" + id + "/logs"},
      {"temp", temp},
      {"executable", exe_dir},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(call(c.view, "resolve_directory", {{"directory", k.directory}}), resolved(k.expected))
        << k.directory;
  }
  // The program's own files: the web-process extension is there.
  auto resource = call(c.view, "resolve_directory", {{"directory", "resource"}});
  // A rejection also carries a string value, which would otherwise be taken for a path below.
  ASSERT_EQ(resource["ok"], true) << resource;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(resource["value"].get<std::string>()) /
                                      "web-extensions" / "libzentrope-bridge.so"))
      << resource;

  EXPECT_EQ(call(c.view, "resolve_directory", {{"directory", "app-data"}, {"path", "p/demo.zen"}}),
            resolved(env("XDG_DATA_HOME") + "/" + id + "/p/demo.zen"));
  // The joined path comes back normalised: "a/../b/" becomes "b", without the trailing slash.
  EXPECT_EQ(call(c.view, "resolve_directory", {{"directory", "app-cache"}, {"path", "a/../b/"}}),
            resolved(env("XDG_CACHE_HOME") + "/" + id + "/b"));
  // An empty path means the directory itself, with no slash added.
  EXPECT_EQ(call(c.view, "resolve_directory", {{"directory", "home"}, {"path", ""}}),
            resolved(home));

  const std::string outside =
      "invalid args `path` for command `resolve_directory`: expected a relative path inside the "
      "directory";
  // What counts is where the path ends up: "a/../b/" above stays inside and is accepted, while
  // "a/../../x" climbs to "../x" and is refused.
  for (const char* escape : {"../x", "/etc/passwd", "a/../../x", ".."}) {
    EXPECT_EQ(call(c.view, "resolve_directory", {{"directory", "app-data"}, {"path", escape}}),
              rejected(outside))
        << escape;
  }
  // A known name that the user-dirs file leaves out, so its error differs from that of the unknown
  // name below.
  EXPECT_EQ(call(c.view, "resolve_directory", {{"directory", "picture"}}),
            rejected("the user's pictures directory is not set"));
  EXPECT_EQ(call(c.view, "resolve_directory", {{"directory", "nope"}}),
            rejected("invalid args `directory` for command `resolve_directory`: unknown directory "
                     "\"nope\""));
  EXPECT_EQ(call(c.view, "resolve_directory", {{"directory", 3}}),
            rejected("invalid args `directory` for command `resolve_directory`: invalid type: "
                     "integer `3`, expected a string"));
  // The page helper takes the same arguments.
  EXPECT_EQ(eval_json(c.view, "__SHELL__.path.resolveDirectory('app-config', 'x.json')"),
            env("XDG_CONFIG_HOME") + "/" + id + "/x.json");
}
