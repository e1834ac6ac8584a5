// Pinyin-aware matching of a long name of polyphonic characters: the matcher's time per decision beside
// the time of listing every form of both texts (the rule read literally), which is the peer. The peer is
// timed on prefixes of the name as long as listing stays feasible and its per-form rate is carried over
// to the full name.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ide/pinyin_match.h"
#include "util/pinyin_table.h"

namespace {

std::string utf8(char32_t c) {
    std::string out;
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
    return out;
}

template <class F>
double medianSeconds(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    // 30 distinct characters with three or more readings (the table has 38).
    std::vector<std::string> characters;
    double forms = 1;
    for (char32_t c = 0x4E00; c <= 0x9FFF && characters.size() < 30; ++c) {
        size_t readings = voxc::pinyinEntriesOf(c).size();
        if (readings < 3) continue;
        characters.push_back(utf8(c));
        forms *= readings;
    }
    std::string name;
    for (const auto& c : characters) name += c;

    // A typed text that hits only at the end of the name, and one that misses everywhere.
    const voxc::PinyinForms& last = voxc::makePinyinForms(characters[28] + characters[29]);
    std::string hit = std::string(last.fullAlternatives[0].back().begin(), last.fullAlternatives[0].back().end()) +
                      std::string(last.fullAlternatives[1][0].begin(), last.fullAlternatives[1][0].end());
    const std::string miss = "qqxzv";

    std::printf("pinyin match, a name of %zu characters with 3 or more readings each (%.3g forms per family)\n",
                characters.size(), forms);
    for (const std::string& typed : {hit, miss}) {
        bool answer = false;
        double cold = medianSeconds(
            101, [&] { answer = voxc::makePinyinForms(name).full.containsFormOf(voxc::makePinyinForms(typed).full); });
        voxc::pinyinMatches(name, typed);  // fills the cache
        double warm = medianSeconds(2001, [&] { answer = voxc::pinyinMatches(name, typed); });
        std::printf("ours (form graphs, product walk), typed \"%s\" (%s): %.4f ms cached, %.4f ms building the forms\n",
                    typed.c_str(), answer ? "match" : "no match", warm * 1e3, cold * 1e3);
    }

    // The peer on prefixes of the name, as long as it lists at most a million forms.
    double perForm = 0;
    std::string prefix;
    double prefixForms = 1;
    for (size_t n = 0; n < characters.size(); ++n) {
        double readings = double(voxc::makePinyinForms(characters[n]).fullAlternatives[0].size());
        if (prefixForms * readings > 1e6) break;
        prefix += characters[n];
        prefixForms *= readings;
        if (n + 1 < 8) continue;
        bool answer = false;
        double seconds = medianSeconds(3, [&] { answer = *voxc::pinyinMatchesByEnumeration(prefix, miss, 1u << 23); });
        double ours = medianSeconds(101, [&] { answer = voxc::pinyinMatches(prefix, miss); });
        perForm = seconds / prefixForms;
        std::printf("peer (listing every form), %zu characters, %.0f forms: %.3f ms (ours %.4f ms)\n", n + 1,
                    prefixForms, seconds * 1e3, ours * 1e3);
    }
    std::printf("peer at %zu characters, by its per-form rate: %.3g s\n", characters.size(), perForm * forms);
    return 0;
}
