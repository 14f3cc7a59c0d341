// The web view's cost to read and lay out a page it is given, by the page's size: the sign-in dialogs
// show pages from the network, so a hostile page must cost in proportion to its size, like a plain one.
// One iteration is one page shown (read, its buttons made) and laid out in a dialog-sized view.
// Shapes: plain words; a form of buttons nested in one another over many scripts (each button's title
// reads everything below it); elements nested a page deep with scripts at the bottom; closing tags of
// elements never opened; a page of "&"s. The fitted complexity (BigO) says how the time grows.

#include "platform/ui/web_view.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

using namespace platform::ui;

namespace {

std::string repeatedTo(const std::string& head, const std::string& part, std::size_t bytes) {
    std::string out = head;
    while (out.size() + part.size() <= bytes)
        out += part;
    return out;
}

std::string page(int shape, std::size_t bytes) {
    switch (shape) {
    case 0: return repeatedTo("<html><body><p>", "many words ", bytes);
    case 1: {
        std::string head = "<form>";
        for (std::size_t i = 0; i < WebView::kMaxFormButtons; ++i)
            head += "<button>go";
        return repeatedTo(head, "<script></script>", bytes);
    }
    case 2: {
        const std::string half = repeatedTo("<body>", "<b>", bytes / 2);
        return repeatedTo(half, "<script>s</script>", bytes);
    }
    case 3: {
        const std::string half = repeatedTo("<body>", "<b>", bytes / 2);
        return repeatedTo(half, "</i>", bytes);
    }
    default: return repeatedTo("<body><p>", "&", bytes);
    }
}

void BM_ShowPage(benchmark::State& state) {
    const std::string html = page(int(state.range(0)), std::size_t(state.range(1)) * 1024);
    auto view = std::make_shared<WebView>(Rect{0, 0, 458, 252});
    for (auto _ : state) {
        view->loadHTMLString(html);
        view->layoutIfNeeded();
        benchmark::DoNotOptimize(view->formButtons().size());
    }
    state.SetComplexityN(state.range(1));
    state.SetLabel(std::to_string(view->formButtons().size()) + " buttons");
}
BENCHMARK(BM_ShowPage)
    ->ArgNames({"shape", "KiB"})
    ->ArgsProduct({{0}, {8, 16, 32, 64}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPage)
    ->ArgNames({"shape", "KiB"})
    ->ArgsProduct({{1}, {8, 16, 32, 64}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPage)
    ->ArgNames({"shape", "KiB"})
    ->ArgsProduct({{2}, {8, 16, 32, 64}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPage)
    ->ArgNames({"shape", "KiB"})
    ->ArgsProduct({{3}, {8, 16, 32, 64}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPage)
    ->ArgNames({"shape", "KiB"})
    ->ArgsProduct({{4}, {8, 16, 32, 64}})
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

} // namespace
