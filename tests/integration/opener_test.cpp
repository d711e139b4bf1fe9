// The system opener for hosted pages: which URLs reach the desktop's opener (a stand-in on PATH
// that records its arguments), showing files in the file manager, and the link-click rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/page_tools.hpp"
#include "tests/support/test_app.hpp"
#include "tests/support/x_tools.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

// A stand-in xdg-open first on PATH: each run leaves its arguments, one a line, in a file of its
// own, written under a temporary name and renamed so a reader never sees half of it.
class StandInOpener {
 public:
  StandInOpener() : bin_(test_world() / "bin"), calls_(test_world() / "opener-calls") {
    fs::create_directories(bin_);
    fs::create_directories(calls_);
    fs::path script = bin_ / "xdg-open";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before it can be run. In the script `$$` is the process id of the shell, which gives each
    // run its own file name.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "f='" << calls_.string() << "'/call.$$\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$f.tmp\"; done\n"
                          << "mv \"$f.tmp\" \"$f\"\n";
    // Without the execute bit a search of PATH would pass the script over and go on to a real
    // opener, if there is one.
    fs::permissions(script, fs::perms::owner_all);
    std::string path = bin_.string() + ":" + std::getenv("PATH");
    setenv("PATH", path.c_str(), 1);
  }

  // Every run so far, each as its argument list, in no particular order.
  std::vector<std::vector<std::string>> runs() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& entry : fs::directory_iterator(calls_)) {
      // A run still being written is call.123.tmp, with the extension ".tmp"; the finished
      // call.123 has the extension ".123" and is read.
      if (entry.path().extension() == ".tmp") continue;
      std::ifstream in(entry.path());
      std::vector<std::string> args;
      // One line is one argument, so an argument holding a line break would come back as two
      // entries.
      for (std::string line; std::getline(in, line);) args.push_back(line);
      out.push_back(args);
    }
    // A directory is listed in no fixed order. Sorting here lets a test compare the whole list
    // with its own expected list, which it has to sort as well.
    std::sort(out.begin(), out.end());
    return out;
  }

  // Waits until a run with `url` has happened; opening is asynchronous, and the runs before it
  // have been started before it.
  bool wait_for(const std::string& url) const {
    // Reads the directory afresh on each try. The whole argument list has to be the one URL: a run
    // with an extra option beside it does not count.
    return spin_until([&] {
      auto all = runs();
      return std::find(all.begin(), all.end(), std::vector<std::string>{url}) != all.end();
    });
  }

 private:
  fs::path bin_, calls_;
};

// The members are set up in the order they are declared, so `app` has to stay before `view`, which
// is taken from its window. A missing "main" window is not handled here.
struct Client {
  shell::App app = launch_client();
  WebKitWebView* view = webview_of(*app.get_window("main"));
};

// `args` is JavaScript source, not JSON, so a case can leave a key out, add one, or use an
// expression the page evaluates.
nlohmann::json open_url(WebKitWebView* view, const std::string& args) {
  return call_from_page(view, "plugin:opener|open_url", args);
}

// The JSON dump doubles as a JavaScript string literal: quotes are escaped and a line break
// becomes \n, so awkward URLs reach the command unchanged.
std::string url_arg(const std::string& url) {
  return "{url: " + nlohmann::json(url).dump() + "}";
}

}  // namespace

// Accepted and refused URLs go through the same command. An error reply alone would not prove that
// nothing was started, so the list of runs is compared as a whole at the end.
TEST(Online, OpenUrlHandsOnlyWebMailAndTelephoneUrlsToTheOpener) {
  StandInOpener opener;
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));

  // An empty `handed` means the URL is passed on exactly as asked. The first one is full of shell
  // characters and has to arrive as one unchanged argument, which it would not if a shell read the
  // command line.
  struct Opened {
    std::string asked, handed;
  } opened[] = {
      {"https://zentrope.app/help?a=1&b=$(id);'`id`'|x", ""},
      {"http://example.com/plain", ""},
      {"mailto:team@zentrope.app?subject=Hi%20there", ""},
      {"tel:+49-30-1234567", ""},
      // The scheme is case-insensitive, as the engine reads it; it is handed on in lower case.
      {"HTTPS://A/Path", "https://A/Path"},
  };
  std::vector<std::vector<std::string>> expected;
  for (const Opened& o : opened) {
    SCOPED_TRACE(o.asked);
    EXPECT_EQ(open_url(c.view, url_arg(o.asked)), resolved(nullptr));
    // One run with one argument is expected for each URL, so joined calls or added options would
    // show up.
    expected.push_back({o.handed.empty() ? o.asked : o.handed});
  }

  struct Refused {
    std::string args, error;
  } refused[] = {
      {url_arg("file:///etc/passwd"),
       "refusing to open \"file:///etc/passwd\": only mailto:, tel:, http: and https: URLs may be "
       "opened"},
      {url_arg("javascript:alert(1)"),
       "refusing to open \"javascript:alert(1)\": only mailto:, tel:, http: and https: URLs may "
       "be opened"},
      {url_arg("zentrope://p/studio"),
       "refusing to open \"zentrope://p/studio\": only mailto:, tel:, http: and https: URLs may "
       "be opened"},
      {url_arg("-x"), "refusing to open a URL that begins with \"-\""},
      {url_arg("--help https://a"), "refusing to open a URL that begins with \"-\""},
      {url_arg(" https://a"),
       "refusing to open \" https://a\": it holds blanks or control characters"},
      {url_arg("https://a/\n--x"),
       "refusing to open \"https://a/\\n--x\": it holds blanks or control characters"},
      {url_arg("https:"), "refusing to open \"https:\": not a valid absolute URL"},
      {url_arg("www.zentrope.app"),
       "refusing to open \"www.zentrope.app\": not a valid absolute URL"},
      {url_arg(""), "refusing to open an empty URL"},
      {"{url: 'https://zentrope.app/', with: 'sh'}",
       "refusing to open with a program the page names: URLs open with the desktop's default "
       "handler"},
      {"{url: 'https://zentrope.app/', with: ''}",
       "refusing to open with a program the page names: URLs open with the desktop's default "
       "handler"},
      {"{}", "command open_url missing required key url"},
  };
  // Nothing is added to `expected` here, so a run caused by a refused URL makes the final
  // comparison fail.
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.args);
    EXPECT_EQ(open_url(c.view, r.args), rejected(r.error));
  }

  // The helper goes the same way; afterwards, nothing else has been started.
  ASSERT_EQ(eval_json(c.view, "__SHELL__.opener.openUrl('https://zentrope.app/last')"), nullptr);
  ASSERT_TRUE(opener.wait_for("https://zentrope.app/last"));
  expected.push_back({"https://zentrope.app/last"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opener.runs(), expected);
}

TEST(Online, RevealItemInDirShowsTheFileManagerElseOpensTheFolder) {
  StandInOpener opener;
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));
  // The blank and the "#" are there for the URIs: "mix #1.wav" has to become mix%20%231.wav, since
  // a bare "#" would start a fragment and cut the file name short.
  fs::path dir = test_world() / "exports dir";
  fs::create_directories(dir);
  std::ofstream(dir / "mix #1.wav") << "RIFF";
  std::string item = (dir / "mix #1.wav").string();
  // The path of the test world goes in as it is, so this expectation holds only while that path
  // needs no escaping itself.
  std::string folder_uri = "file://" + test_world().string() + "/exports%20dir";
  std::string item_uri = folder_uri + "/mix%20%231.wav";

  // No file manager on the bus: the opener shows the folder.
  EXPECT_EQ(
      eval_json(c.view, "__SHELL__.opener.revealItemInDir(" + nlohmann::json(item).dump() + ")"),
      nullptr);
  EXPECT_TRUE(opener.wait_for(folder_uri));

  fs::path log = test_world() / "file-manager.log";
  ASSERT_TRUE(start_stand_in("fake_file_manager.py", log));
  // Two paths in one call must give one request with both URIs, in the order given. The second,
  // ending in "/./", has to come out as the plain folder URI.
  EXPECT_EQ(call_from_page(c.view, "plugin:opener|reveal_item_in_dir",
                           "{paths: [" + nlohmann::json(item).dump() + ", " +
                               nlohmann::json(dir.string() + "/./").dump() + "]}"),
            resolved(nullptr));
  auto shown = json_lines(log);
  // An assertion, because the next line reads the first entry.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]["uris"], nlohmann::json::array({item_uri, folder_uri}));

  struct Case {
    std::string args, error;
  } cases[] = {
      {"{paths: ['relative/file']}", "cannot reveal \"relative/file\": not an absolute path"},
      {"{paths: ['/no/such/file']}", "cannot reveal \"/no/such/file\": no such file or folder"},
      {"{paths: []}", "no item to reveal was given"},
      {"{paths: '/etc'}",
       "invalid args `paths` for command `reveal_item_in_dir`: invalid type: string \"/etc\", "
       "expected a sequence of strings"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.args);
    EXPECT_EQ(call_from_page(c.view, "plugin:opener|reveal_item_in_dir", k.args),
              rejected(k.error));
  }
  // Still the one request from before, so none of the refused calls got as far as the file
  // manager.
  EXPECT_EQ(json_lines(log).size(), 1u);
}

TEST(Online, LinkClicksFollowTheClickRule) {
  StandInOpener opener;
  Client c;
  ASSERT_TRUE(go(c.view, "https://zentrope.app/studio"));
  const std::string here = "https://zentrope.app/studio";

  // `init` is JavaScript laid over the default event options. Each address that could be opened
  // differs from the others, so a wrong run can be traced to its case. The Alt case also holds
  // Ctrl, showing that Alt wins over a modifier that would open the link.
  struct Case {
    const char* what;
    std::string href;
    const char* target;
    const char* init;  // MouseEvent options
    bool page_prevents = false;
    bool nested = false;
    bool opened = false;
  } cases[] = {
      {"target _blank", here + "?c=1", "_blank", "{}", false, false, true},
      {"plain link, no modifier", here + "#c2", "", "{}", false, false, false},
      {"Ctrl held", here + "#c3", "", "{ctrlKey: true}", false, false, true},
      {"Shift held", here + "#c4", "", "{shiftKey: true}", false, false, true},
      {"Meta held", here + "?c=5", "_blank", "{metaKey: true}", false, false, false},
      {"Alt held", here + "?c=6", "_blank", "{altKey: true, ctrlKey: true}", false, false, false},
      {"prevented by the page", here + "?c=7", "_blank", "{}", true, false, false},
      {"middle button", here + "?c=8", "_blank", "{button: 1}", false, false, false},
      {"link nested in a span", here + "?c=9", "_blank", "{}", false, true, true},
      {"mailto", "mailto:team@zentrope.app", "_blank", "{}", false, false, true},
      {"tel", "tel:+4930123", "", "{ctrlKey: true}", false, false, true},
      {"other protocol", "ftp://files.example/c12", "_blank", "{}", false, false, false},
      {"no address", "", "_blank", "{}", false, false, false},
  };
  std::vector<std::vector<std::string>> expected;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // An empty href or target is falsy in the script, so that attribute is never set. With
    // `nested` the event starts at the inner span, and the link has to be found among its
    // ancestors. Dispatching is synchronous, so `defaultPrevented` is final when it is returned.
    std::string script =
        "(() => { const a = document.createElement('a');"
        " if (" +
        nlohmann::json(k.href).dump() + ") a.href = " + nlohmann::json(k.href).dump() + "; if (" +
        nlohmann::json(k.target).dump() + ") a.target = " + nlohmann::json(k.target).dump() +
        "; a.textContent = 'link';" +
        (k.page_prevents ? " a.addEventListener('click', e => e.preventDefault());" : "") +
        " const span = document.createElement('span'); span.textContent = 'inner';"
        " a.appendChild(span); document.body.appendChild(a);"
        " const e = new MouseEvent('click', Object.assign({bubbles: true, cancelable: true,"
        " composed: true}, " +
        k.init +
        "));"
        " (" +
        (k.nested ? "span" : "a") +
        ").dispatchEvent(e); a.remove();"
        " return e.defaultPrevented; })()";
    auto prevented = eval_json(c.view, script);
    ASSERT_TRUE(prevented);
    // The click is cancelled either by the rule, when it opens the link, or by the page's own
    // listener. In the other cases it must stay uncancelled, leaving the link to the engine.
    EXPECT_EQ(*prevented, k.opened || k.page_prevents);
    if (k.opened) expected.push_back({k.href});
  }
  EXPECT_TRUE(wait_for_page(c.view, here));

  // A real Ctrl+click on a plain link, from the X server.
  ASSERT_TRUE(eval_json(c.view,
                        "(() => { const a = document.createElement('a'); a.id = 'real';"
                        " a.href = '" +
                            here +
                            "?real'; a.textContent = 'real link';"
                            " a.style = 'position: fixed; left: 40px; top: 40px; font-size: 40px';"
                            " document.body.appendChild(a); return 0; })()"));
  std::string xid = std::to_string(xid_of(gtk_window_of(*c.app.get_window("main"))));
  // The link starts at 40,40 in 40-pixel text, so 60,60 lands on it as long as the page fills the
  // window from its top left corner.
  ASSERT_EQ(run_tool({"xdotool", "mousemove", "--window", xid, "60", "60"}).status, 0);
  // All in one run, so Ctrl is down before the click and is let go after it.
  ASSERT_EQ(run_tool({"xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}).status, 0);
  ASSERT_TRUE(opener.wait_for(here + "?real"));
  expected.push_back({here + "?real"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(opener.runs(), expected);
  // Only the start is compared, since following the plain link may have left "#c2" on the address.
  EXPECT_EQ(testing_support::current_uri(c.view).rfind(here, 0), 0u);
}
