/*
 * Turns symbols and source contents into the names used in output. mangle picks the scheme from
 * the friendlyName option: numbered names, the original spelling, or pinyin built by readableName
 * from the pieces of a name. Names of the two readable schemes pass through unique, which settles
 * clashes among the symbols of one owner. Source contents are named by hash instead, and draw on
 * the same counter as the numbered symbol names.
 */
#include "code/name_mangler.h"

#include <fstream>
#include <map>
#include <mutex>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "code/type.h"
#include "util/name_table.h"
#include "util/utf8_encode.h"
#include "util/pinyin_table.h"

namespace voxc {

NameMangler::NameMangler(const ContextPtr& context)
    : friendlyName_(Options::instance(context)->friendlyName), platform_(Options::instance(context)->platform),
      names_(NameTable::instance(context)) {}

std::shared_ptr<NameMangler> NameMangler::instance(const ContextPtr& context) {
    return Context::instance<NameMangler>(context);
}

// One counter serves symbols and file contents alike, so a numbered name given to one is not given
// to the other.
std::string NameMangler::nextName() { return "rn_" + std::to_string(counter_++); }

std::string NameMangler::randomName(const SymbolPtr& symbol) {
    if (symbolNames_.empty()) return nextName();
    std::string key = keys_.key(symbol);
    auto it = symbolNames_.find(key);
    if (it != symbolNames_.end()) return it->second;
    std::string name = nextName();
    symbolNames_.emplace(std::move(key), name);
    return name;
}

namespace {

// Turns UTF-8 into code points without ever failing: a byte that starts no complete sequence
// becomes a code point of its own value. For 列, the bytes E5 88 97, the lead byte gives 5, then
// 0x148, then 0x5217.
std::u32string decode(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Refuses a sequence cut off by the end of the text, so the loop below reads only bytes
        // that exist.
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(c);
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = text[i + k];
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Only the lead byte is given up here; decoding resumes at the very next byte, so a valid
        // character after a broken sequence is kept.
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}


// Each character of the name as its reading, or as itself when it has none; `reading` marks which.
struct Piece {
    std::string text;
    bool reading;
};

// With `initials` a reading is the short form from the table, otherwise the whole syllable. Each
// reading is a piece of its own.
std::vector<Piece> pieces(const std::string& name, bool initials) {
    std::vector<Piece> out;
    for (char32_t c : decode(name)) {
        std::string_view r = c >= 128 ? (initials ? pinyinInitialOf(c) : pinyinSyllableOf(c)) : std::string_view();
        if (!r.empty()) {
            out.push_back({std::string(r), true});
        } else {
            // A run of characters without readings shares one piece, so "ab1" stays together and
            // upperCase puts no underscores inside it.
            if (out.empty() || out.back().reading) out.push_back({{}, false});
            appendUtf8(c, out.back().text);
        }
    }
    return out;
}

// Readings lie and biao give LieBiao with firstToo and lieBiao without it. Text that has no
// reading keeps its case.
std::string capitalised(const std::string& name, bool firstToo) {
    std::string out;
    bool first = true;
    for (auto& p : pieces(name, false)) {
        std::string t = p.text;
        if (p.reading && !(first && !firstToo) && !t.empty())
            t[0] = char(std::toupper(static_cast<unsigned char>(t[0])));
        out += t;
        // Cleared by any piece, so in a name such as a列 the reading is capitalised even without
        // firstToo.
        first = false;
    }
    return out;
}

std::string upperCase(const std::string& name) {
    std::string out;
    for (auto& p : pieces(name, false)) {
        std::string t = p.text;
        if (p.reading)
            for (auto& ch : t) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // Pieces are joined by one underscore, and none is added after text that already ends in
        // one: max_列 gives max_LIE, not max__LIE.
        if (!out.empty() && out.back() != '_') out += '_';
        out += t;
    }
    return out;
}

std::string packageInitials(const std::string& name) {
    // The cache is shared by every mangler in the process, hence the lock. Sharing works because
    // the result depends on the name alone.
    static std::mutex lock;
    static std::map<std::string, std::string> cache;
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    std::string out;
    for (auto& p : pieces(name, true)) out += p.text;
    cache.emplace(name, out);
    return out;
}

// Answers nullptr for a name that is no listed operator, which mangle takes as the sign to go on
// with the ordinary schemes.
const char* operatorName(const std::string& op) {
    static const std::map<std::string, const char*> names = {
        {"+", "operator_plus"},           {"-", "operator_minus"},   {"*", "operator_multiply"},
        {"/", "operator_divide"},         {"%", "operator_modulo"},  {"^", "operator_xor"},
        {"?", "operator_question"},       {"=", "operator_assign"},  {"[]", "operator_array_access"},
        {"[]=", "operator_array_assign"}, {"==", "operator_equals"}, {"!=", "operator_not_equals"},
        {"<", "operator_less"},           {">", "operator_greater"}, {"<=", "operator_less_equals"},
        {">=", "operator_greater_equals"}};
    auto it = names.find(op);
    return it == names.end() ? nullptr : it->second;
}

// A type argument of a template instance spelled as a part of an identifier: a class by its name, an
// array as its element followed by "_Array", a nested instance as under instanceName.
void spellArgument(const TypePtr& type, std::string& out) {
    if (auto array = typeAs<ArrayType>(type)) {
        // The suffix follows the whole element, so an array of arrays of 整数 becomes
        // 整数_Array_Array.
        spellArgument(array->elementType, out);
        out += "_Array";
    } else if (auto instance = typeAs<TemplateType>(type)) {
        // Tested before classOf, so an instance is spelled with its arguments. 列表<列表<文本>> becomes
        // 列表__列表__文本____, the inner and outer closing marks standing side by side.
        auto base = instance->templateSymbol();
        out += base ? base->nameText() : std::string();
        out += "__";
        for (const auto& a : instance->typeArguments) spellArgument(a, out);
        out += "__";
    } else if (auto cls = classOf(type)) {
        out += cls->nameText();
    }
}

// A template instance's own name, 列表<文本>, is no identifier of any target; it is written the way
// expressions are turned into names: 列表__文本__, 键值表__文本整数__, 列表__整数_Array__.
std::string instanceName(const std::shared_ptr<TemplateType>& instance) {
    std::string out;
    spellArgument(instance, out);
    return out;
}

}  // namespace

// Hashes the file in chunks with the same seed as nameForText, so equal bytes get the same name
// from either. A file that can't be opened is named like an empty text.
std::string NameMangler::nameForFile(const std::string& path) {
    XXH64_state_t state;
    XXH64_reset(&state, 0);
    std::ifstream in(path, std::ios::binary);
    char chunk[16384];
    while (in) {
        in.read(chunk, sizeof chunk);
        // The last read usually comes up short and ends the loop, but gcount still reports its
        // bytes, so the tail is hashed too.
        if (in.gcount() > 0) XXH64_update(&state, chunk, size_t(in.gcount()));
    }
    return nameForDigest(static_cast<int64_t>(XXH64_digest(&state)));
}

std::string NameMangler::nameForText(std::string_view text) {
    return nameForDigest(static_cast<int64_t>(XXH64(text.data(), text.size(), 0)));
}

std::string NameMangler::nameForDigest(int64_t hash) {
    auto it = fileNames_.find(hash);
    if (it != fileNames_.end()) return it->second;
    std::string name = nextName();
    fileNames_.emplace(hash, name);
    return name;
}

std::string pinyinPackageInitials(const std::string& name) { return packageInitials(name); }

// Answers `name`, or `name` with the first free suffix from _2 up, within the symbol's owner.
// Symbols of the same source name, such as overloads, share one output name; only different source
// names that come out alike are told apart.
std::string NameMangler::unique(const SymbolPtr& symbol, std::string name) {
    SymbolPtr owner = symbol->getOwner();
    // Scopes of owners that died (earlier compilations of an edited file) are dropped now and then, so
    // a long editing session does not keep one per compilation.
    if (scopes_.size() >= 2 * prunedSize_ + 64) {
        // Runs when the map has outgrown twice its size after the last pruning plus 64: with 10
        // scopes left, the next pass comes at 84. The null key, for symbols without an owner, is
        // exempt because its weak pointer always counts as expired.
        std::erase_if(scopes_, [](const auto& entry) { return entry.first && entry.second.first.expired(); });
        prunedSize_ = scopes_.size();
    }
    // Keyed by raw address, which may be reused, so the weak pointer beside it is compared with
    // the owner. Without an owner both are null and the scope is kept.
    auto& scope = scopes_[owner.get()];
    // A scope whose owner died (an earlier compilation's) starts afresh under a new owner at its address.
    if (scope.first.lock() != owner) scope = {owner, {}};
    auto& taken = scope.second;
    auto holds = [&](const std::string& n) {
        auto it = taken.find(n);
        if (it == taken.end()) return false;
        auto holder = it->second.symbol.lock();
        // A name is taken only while its holder lives, is another symbol and has a different
        // source name.
        return holder && holder != symbol && it->second.sourceName != symbol->name;
    };
    std::string out = name;
    for (int n = 2; holds(out); ++n) out = name + "_" + std::to_string(n);
    auto it = taken.find(out);
    // A live holder's entry stays as it is; a dead one's is replaced, source name included.
    if (it == taken.end() || it->second.symbol.expired()) taken[out] = {symbol, symbol->name};
    return out;
}

std::string NameMangler::mangle(const SymbolPtr& symbol) {
    if (!symbol) return {};
    auto cls = symbol->getKind() == SymbolKind::CLASS ? std::static_pointer_cast<ClassSymbol>(symbol) : nullptr;
    auto instance = cls ? instanceTypeOf(*cls) : nullptr;
    // An operator is no name any target can spell: both readable schemes give it its spelled-out name.
    if (friendlyName_ != FriendlyNameKind::RANDOM && symbol->getKind() == SymbolKind::METHOD)
        if (const char* op = operatorName(symbol->nameText())) return unique(symbol, op);
    switch (friendlyName_) {
        case FriendlyNameKind::ORIGINAL:
            // A JavaScript class keeps one member per name: a property's writer would replace its reader.
            if (platform_ == TargetPlatform::HTML && symbol->getKind() == SymbolKind::METHOD &&
                static_cast<const MethodSymbol&>(*symbol).methodKind == METHOD_SETTER)
                return unique(symbol, "set" + symbol->nameText());
            return unique(symbol, instance ? instanceName(instance) : symbol->nameText());
        case FriendlyNameKind::RANDOM: return randomName(symbol);
        case FriendlyNameKind::PINYIN: break;
    }
    // Templates and their instances: the pinyin of 列表<文本> would keep the angle brackets.
    if (cls && (cls->isTemplate() || instance)) return randomName(symbol);
    // Only the pinyin scheme gets this far.
    return unique(symbol, readableName(symbol));
}

std::string NameMangler::readableName(const SymbolPtr& symbol) {
    const std::string& name = symbol->nameText();
    switch (symbol->getKind()) {
        case SymbolKind::PACKAGE: {
            std::string out = packageInitials(name);
            // Dots pass through packageInitials unchanged. Android keeps them as package
            // separators; elsewhere a.b becomes a_b.
            if (platform_ != TargetPlatform::ANDROID) std::replace(out.begin(), out.end(), '.', '_');
            return out;
        }
        case SymbolKind::CLASS: return capitalised(name, true);
        case SymbolKind::VAR: {
            auto owner = symbol->getOwner();
            // Comes before the constant test, so on Windows a constant member of a class gets the
            // trailing underscore and not upper case.
            if (owner && owner->getKind() == SymbolKind::CLASS && platform_ == TargetPlatform::WINDOWS)
                return capitalised(name, false) + "_";
            if (symbol->hasFlag(FLAG_CONSTANT)) return upperCase(name);
            return capitalised(name, false);
        }
        case SymbolKind::METHOD: {
            auto& m = static_cast<const MethodSymbol&>(*symbol);
            // The prefix keeps a property's reader and writer apart: getLieBiao and setLieBiao.
            if (m.methodKind == METHOD_GETTER) return "get" + capitalised(name, true);
            if (m.methodKind == METHOD_SETTER) return "set" + capitalised(name, true);
            return capitalised(name, false);
        }
        default: return capitalised(name, false);
    }
}

}  // namespace voxc
