// Speed of the viewer engine on large recordings held in the page cache, as
// the user waits for it: the engine's commands (LoadFileStats,
// CalculateTimeRange, GetChannelData) run in an interpreter whose
// `progressbar` behaves as the viewer's does.  With a display (run.sh starts
// a private Xvfb) it is the viewer's own procedure, read from gd.tcl, on a
// real Tk: it draws the progress window and processes pending window events.
// Without one it still enters Tcl's event loop with an event pending.
//
// Figures, each the best of several runs, the baselines measured in the same
// run on the same file:
//   BM_FullVsRead/S   `cat FILE > /dev/null`, a plain 4 MiB read() loop and
//                     the full computation of the first load (no cache)
//   BM_CacheLoad/S    the second load, through the ".mm" cache
//   BM_CancelLatency  a Cancel during the computation (0) or the cache read
//                     (1) to the progress window's closing
//   BM_RangeStep      a scroll step ">" over a range of 200 MB with the point
//                     lists of 16 channels
//   BM_ZoomDraw       a zoom inside the last loaded range with the point lists
//
//   viewer_engine_bench [benchmark options]   runs the benchmarks; the
//       recordings are made in $VIEWER_BENCH_DIR (default /tmp) when missing
//   viewer_engine_bench --make PATH GIB S      writes a recording of GIB GiB
//   viewer_engine_bench --peak PATH            loads PATH, computes its full
//       graphs and prints "peak_rss_mb N"
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "commands.h"
#include "engine.h"
#include "et.h"

namespace {

constexpr int kChannels = 16;
constexpr int kWidth = 1000;
constexpr int kRuns = 5;

void Put(std::vector<uint8_t>& b, const void* p, size_t n) {
  const auto* c = static_cast<const uint8_t*>(p);
  b.insert(b.end(), c, c + n);
}

// Writes a plain recording of about `gib` GiB, 16 channels, S sample sets per
// scan, whole scans only.
void MakeRecording(const std::string& path, double gib, uint32_t S) {
  std::vector<uint8_t> h;
  const uint16_t n = kChannels, style = 4, zero16 = 0;
  const uint32_t rate = 10000;
  Put(h, &n, 2);
  Put(h, &S, 4);
  Put(h, &style, 2);
  Put(h, &zero16, 2);
  Put(h, &rate, 4);
  std::vector<uint8_t> block1000(1000, 0);
  block1000[1] = 0;  // reference kind 0, sub count 0
  h.insert(h.end(), block1000.begin(), block1000.end());
  h.push_back(0);
  std::string lists;
  for (int c = 0; c < n; ++c) lists += (c ? "\t" : "") + std::string("Ch") + std::to_string(c + 1);
  lists += "\v";
  for (int c = 0; c < n; ++c) lists += "\tVolts";
  lists += "\v";
  for (int c = 0; c < n; ++c) lists += "\tvolts";
  lists += "\vTC_Ref";
  for (int c = 0; c < n; ++c) lists += "\t";
  lists += "\v";
  h.insert(h.end(), lists.begin(), lists.end());
  const double cpv = 3276.8, off = 32768.0, z = 0.0;
  for (int c = 0; c < n; ++c) Put(h, &cpv, 8);
  for (int c = 0; c < n; ++c) Put(h, &off, 8);
  for (int k = 0; k < 30 * n; ++k) Put(h, &z, 8);
  for (int c = 0; c < n; ++c) Put(h, &zero16, 2);
  for (int c = 0; c < n; ++c) Put(h, &z, 8);
  FILE* fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fwrite(h.data(), 1, h.size(), fp);
  const uint64_t block = 24 + uint64_t{S} * n * 2;
  const uint64_t blocks = static_cast<uint64_t>(gib * (1ull << 30)) / block;
  // Written in pieces of about 4 MiB however small the scans are.
  const uint64_t per_write = std::max<uint64_t>(1, (4u << 20) / block);
  std::vector<uint16_t> buf(per_write * block / 2);
  uint64_t x = 88172645463325252ull;
  for (uint64_t b = 0; b < blocks; b += per_write) {
    const uint64_t count = std::min(per_write, blocks - b);
    for (uint64_t k = 0; k < count; ++k) {
      uint16_t* blk = buf.data() + k * block / 2;
      std::memset(blk, 0, 24);
      if (b + k == 0) {
        const uint32_t stamp[6] = {0, 0x0110, 0x0000, 0, 0, 0};  // day 1, 10:00:00
        std::memcpy(blk, stamp, 24);
      }
      for (size_t i = 12; i < block / 2; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        blk[i] = static_cast<uint16_t>(x);
      }
    }
    std::fwrite(buf.data(), 1, count * block, fp);
  }
  std::fclose(fp);
}

std::string BenchDir() {
  const char* d = std::getenv("VIEWER_BENCH_DIR");
  return d != nullptr ? d : "/tmp";
}

// The recordings, 16 channels each: S = 1024 gives 32 KiB scan blocks (the
// common test-bench layout), S = 4096 128 KiB blocks, both reduced a block
// to a pair; S = 65536 groups of 32768 sample sets (part-block); S = 16 tiny
// blocks and so a cache of many records (512 MiB of recording, 64 MiB of
// cache), for a cache read long enough to be cancelled.
const std::string& Recording(uint32_t S) {
  static std::string paths[4];
  const int slot = S == 1024 ? 0 : S == 4096 ? 1 : S == 65536 ? 2 : 3;
  std::string& p = paths[slot];
  if (p.empty()) {
    p = BenchDir() + "/viewer_bench_" + std::to_string(S) + ".dat";
    struct stat st {};
    if (stat(p.c_str(), &st) != 0) MakeRecording(p, S == 16 ? 0.5 : 1.0, S);
  }
  return p;
}

uint64_t FileSize(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return static_cast<uint64_t>(st.st_size);
}

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ChildrenCpu() {
  struct rusage ru {};
  getrusage(RUSAGE_CHILDREN, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

bool has_tk = false;

// Evaluates a script as the viewer's script does: Tcl_EvalEx leaves the
// result an object (Tcl_Eval would also make a string of it, which for
// GetChannelData's lists of integers costs more than making them).
int EvalEx(Tcl_Interp* interp, const std::string& script) { return Tcl_EvalEx(interp, script.c_str(), -1, 0); }

// Evaluates a script in the benchmark's interpreter and returns its result;
// a failure ends the run.
std::string Eval(Tcl_Interp* interp, const std::string& script) {
  if (EvalEx(interp, script) != TCL_OK) {
    std::fprintf(stderr, "viewer_engine_bench: %s: %s\n", script.c_str(), Tcl_GetStringResult(interp));
    std::exit(2);
  }
  return Tcl_GetStringResult(interp);
}

// The viewer's progressbar and keep_on_screen procedures, taken from gd.tcl
// as they stand there.
const char kTakeProcs[] = R"tcl(
  set f [open $::gd_script]
  set text [read $f]
  close $f
  set cmd ""
  set found 0
  foreach line [split $text \n] {
    append cmd $line \n
    if {[info complete $cmd]} {
      if {[regexp {^proc (progressbar|keep_on_screen) } $cmd]} {
        eval $cmd
        incr found
      }
      set cmd ""
    }
  }
  if {$found != 2} { error "gd.tcl: progressbar or keep_on_screen not found" }
)tcl";

// Counts the reports and notes when the window closed (after Cancel).
const char kWrapProgress[] = R"tcl(
  set ::reports 0
  rename progressbar viewer_progressbar
  proc progressbar {status message} {
    incr ::reports
    viewer_progressbar $status $message
    if {$status < 0} { set ::closed [clock microseconds] }
  }
)tcl";

Tcl_Interp* Interp() {
  static Tcl_Interp* interp = [] {
    Tcl_Interp* i = Tcl_CreateInterp();
    Tcl_Init(i);
    const struct {
      const char* name;
      Tcl_CmdProc* proc;
    } commands[] = {
        {"LoadFileStats", trendel::LoadFileStatsCmd},   {"CalculateTimeRange", trendel::CalculateTimeRangeCmd},
        {"GetChannelData", trendel::GetChannelDataCmd}, {"GetPercentTime", trendel::GetPercentTimeCmd},
        {"StopCalc", trendel::StopCalcCmd},             {"IsDataPresent", trendel::IsDataPresentCmd},
    };
    for (const auto& c : commands) Tcl_CreateCommand(i, c.name, c.proc, nullptr, nullptr);
    Et_Interp = i;
    trendel::QelThermoTablesRead = 1;  // no tctables.txt needed: the channels are volts
    if (std::getenv("DISPLAY") != nullptr && EvalEx(i, "package require Tk") == TCL_OK) {
      has_tk = true;
      Tcl_SetVar(i, "gd_script", VIEWER_GD_SCRIPT, TCL_GLOBAL_ONLY);
      Eval(i, kTakeProcs);
      // The main window the progress window is centred over, as in the viewer.
      Eval(i, "wm geometry . 1000x700+0+0; update");
    } else {
      Eval(i, "proc progressbar {status message} { after 0 {incr ::ticks}; update }");
    }
    Eval(i, kWrapProgress);
    return i;
  }();
  return interp;
}

std::string WholeFile() { return "CalculateTimeRange [GetPercentTime 1 0] [GetPercentTime 1 1] " + std::to_string(kWidth); }

// A load as the viewer makes it: LoadFileStats, then the time range of the
// whole file (full graphs from the file or the cache).
void Load(const std::string& path) {
  Tcl_Interp* interp = Interp();
  Eval(interp, "LoadFileStats {" + path + "} 0");
  Eval(interp, WholeFile());
}

void DropCache(const std::string& path) { unlink(trendel::MinMaxCachePath(path.c_str()).c_str()); }

double TimeCat(const std::string& path, double* cpu) {
  const std::string cmd = "cat '" + path + "' > /dev/null";
  const double c0 = ChildrenCpu();
  const double t0 = Now();
  if (std::system(cmd.c_str()) != 0) std::exit(3);
  const double t = Now() - t0;
  *cpu = ChildrenCpu() - c0;
  return t;
}

double TimeReadLoop(const std::string& path) {
  static std::vector<char> buf(4 << 20);
  const double t0 = Now();
  const int fd = open(path.c_str(), O_RDONLY);
  while (read(fd, buf.data(), buf.size()) > 0) benchmark::DoNotOptimize(buf.data());
  close(fd);
  return Now() - t0;
}

// The first load against reading the same file, alternated run by run so
// that both see the same machine; best of kRuns each.
void BM_FullVsRead(benchmark::State& state) {
  const std::string& path = Recording(static_cast<uint32_t>(state.range(0)));
  const double bytes = static_cast<double>(FileSize(path));
  Interp();
  double cat = 1e9, cat_cpu = 1e9, loop = 1e9, full = 1e9, full_cpu = 1e9, reports = 0;
  for (auto _ : state) {
    double cpu;
    const double t_cat = TimeCat(path, &cpu);
    if (t_cat < cat) cat = t_cat, cat_cpu = cpu;
    loop = std::min(loop, TimeReadLoop(path));
    DropCache(path);
    Eval(Interp(), "set ::reports 0");
    const double c0 = ProcessCpu();
    const double t0 = Now();
    Load(path);
    const double t = Now() - t0;
    if (t < full) full = t, full_cpu = ProcessCpu() - c0, reports = std::atof(Eval(Interp(), "set ::reports").c_str());
  }
  state.counters["cat_GBps"] = bytes / cat / 1e9;
  state.counters["cat_cpu_GBps"] = bytes / cat_cpu / 1e9;
  state.counters["read_GBps"] = bytes / loop / 1e9;
  state.counters["full_GBps"] = bytes / full / 1e9;
  state.counters["full_cpu_GBps"] = bytes / full_cpu / 1e9;
  state.counters["full_ms"] = full * 1e3;
  state.counters["reports"] = reports;
  state.counters["groups"] = trendel::fullgraph[0].numData() / 2;
  state.counters["group_size"] = trendel::fullDecimate;
  state.SetLabel(has_tk ? "viewer's progressbar on Tk" : "Tcl update");
}

// The second load of the same file, through its cache; records read and the
// time per 20 GiB of such a recording.
void BM_CacheLoad(benchmark::State& state) {
  const std::string& path = Recording(static_cast<uint32_t>(state.range(0)));
  DropCache(path);
  Load(path);
  double best = 1e9;
  for (auto _ : state) {
    const double t0 = Now();
    Load(path);
    best = std::min(best, Now() - t0);
  }
  // What the progress window alone costs: shown and closed once.
  double window = 1e9;
  for (int k = 0; k < kRuns; ++k) {
    const double t0 = Now();
    Eval(Interp(), "progressbar 0.0 {0 of 1}; progressbar -1.0 {}");
    window = std::min(window, Now() - t0);
  }
  const double size = static_cast<double>(FileSize(path));
  state.counters["window_ms"] = window * 1e3;
  state.counters["cached_ms"] = best * 1e3;
  state.counters["records"] = trendel::fullgraph[0].numData() / 2;
  state.counters["ms_per_20GiB"] = best * 1e3 * (20.0 * (1ull << 30)) / size;
}

// A Cancel pressed part way through the computation (0) or the cache read
// (1): the button's StopCalc is a timer that comes due then and, as a click
// does, is seen at the next progress report.  The figure is from the moment
// it came due to the moment the progress window closed.
void BM_CancelLatency(benchmark::State& state) {
  const bool cache = state.range(0) == 1;
  const std::string& path = Recording(cache ? 16 : 1024);
  Tcl_Interp* interp = Interp();
  DropCache(path);
  Load(path);  // writes the cache
  double whole = 1e9;
  for (int k = 0; k < 2; ++k) {
    if (!cache) DropCache(path);
    const double t0 = Now();
    Load(path);
    whole = std::min(whole, Now() - t0);
  }
  const int due_ms = std::max(1, static_cast<int>(whole * 1e3 * 0.4));
  double worst = 0, sum = 0;
  int cancelled = 0, runs = 0;
  for (auto _ : state) {
    if (!cache) DropCache(path);
    Eval(interp, "LoadFileStats {" + path + "} 0");
    Eval(interp, "set ::closed 0; set ::due [expr {[clock microseconds] + " + std::to_string(due_ms) +
                     " * 1000}]; after " + std::to_string(due_ms) + " StopCalc");
    Eval(interp, WholeFile());
    Eval(interp, "after cancel StopCalc");
    ++runs;
    const double closed = std::atof(Eval(interp, "set ::closed").c_str());
    const double due = std::atof(Eval(interp, "set ::due").c_str());
    if (closed <= due) continue;  // done before the Cancel came due
    ++cancelled;
    const double ms = (closed - due) / 1e3;
    worst = std::max(worst, ms);
    sum += ms;
  }
  state.counters["whole_ms"] = whole * 1e3;
  state.counters["cancel_at_ms"] = due_ms;
  state.counters["cancelled"] = cancelled;
  state.counters["runs"] = runs;
  state.counters["latency_max_ms"] = worst;
  state.counters["latency_mean_ms"] = cancelled > 0 ? sum / cancelled : 0;
}

std::string TimeText(double seconds) {
  char t[64];
  trendel::FormatSeconds(seconds, t, sizeof t);
  return t;
}

void DrawAll(benchmark::State& state, Tcl_Interp* interp) {
  for (int c = 1; c <= kChannels; ++c) {
    const std::string draw = "GetChannelData 0 " + std::to_string(c) + " 1000 200 -10 10";
    if (EvalEx(interp, draw) != TCL_OK) state.SkipWithError("GetChannelData failed");
  }
}

// Scroll steps ">" (the range moved by a fifth of its length) over a range
// of 200 MB, then the point lists of 16 channels.  In the recording of 2 MiB
// scans (65536) the full graphs are too coarse for such a range, so that
// every step reads its range from the file; in the one of 32 KiB scans
// (1024) they are detailed enough and no step reads.
void BM_RangeStep(benchmark::State& state) {
  const std::string& path = Recording(static_cast<uint32_t>(state.range(0)));
  Tcl_Interp* interp = Interp();
  Load(path);
  using trendel::endsec;
  using trendel::startsec;
  const double span = (endsec - startsec) * 200e6 / static_cast<double>(FileSize(path));
  double left = startsec + (endsec - startsec) * 0.3;
  double worst = 0, sum = 0;
  int steps = 0;
  for (auto _ : state) {
    left += span * 0.2;
    if (left + span > endsec) left = startsec + (endsec - startsec) * 0.3;
    const double t0 = Now();
    if (EvalEx(interp, "CalculateTimeRange " + TimeText(left) + " " + TimeText(left + span) + " " +
                           std::to_string(kWidth)) != TCL_OK)
      state.SkipWithError("CalculateTimeRange failed");
    DrawAll(state, interp);
    const double t = Now() - t0;
    worst = std::max(worst, t);
    sum += t;
    ++steps;
  }
  state.counters["step_mean_ms"] = sum / steps * 1e3;
  state.counters["step_max_ms"] = worst * 1e3;
  state.counters["sub_group_size"] = trendel::subDecimate;
  state.counters["read_from_file"] = trendel::graph[0].useFullGraph == 0;
}

// A zoom inside the last loaded sub range, then 16 point lists at 1000 px.
void BM_ZoomDraw(benchmark::State& state) {
  const std::string& path = Recording(4096);
  Tcl_Interp* interp = Interp();
  Load(path);
  const double span = trendel::endsec - trendel::startsec;
  const double s = trendel::startsec;
  Eval(interp, "CalculateTimeRange " + TimeText(s + span * 0.40) + " " + TimeText(s + span * 0.41) + " 1000");
  const std::string zoom = "CalculateTimeRange " + TimeText(s + span * 0.402) + " " + TimeText(s + span * 0.407) + " 1000";
  for (auto _ : state) {
    if (EvalEx(interp, zoom) != TCL_OK) state.SkipWithError("CalculateTimeRange failed");
    DrawAll(state, interp);
  }
  state.counters["sub_group_size"] = trendel::subDecimate;
}

BENCHMARK(BM_FullVsRead)->Arg(1024)->Arg(4096)->Arg(65536)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CacheLoad)->Arg(1024)->Arg(4096)->Arg(65536)->Arg(16)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CancelLatency)->Arg(0)->Arg(1)->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangeStep)->Arg(65536)->Arg(1024)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--make") == 0) {
    MakeRecording(argv[2], std::atof(argv[3]), static_cast<uint32_t>(std::atoi(argv[4])));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
    DropCache(argv[2]);
    Load(argv[2]);
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("peak_rss_mb %.1f\n", ru.ru_maxrss / 1024.0);
    std::printf("groups %u\n", trendel::fullgraph[0].numData() / 2);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
