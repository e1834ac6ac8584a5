/*
 * Turns 岚枢 source text into syntax trees by recursive descent, with precedence climbing for
 * expressions, and reads layout entities over the same token cursor. The constructor loads the
 * first token; a rule then starts on its own first token and leaves the cursor behind what it
 * took. Errors do not stop the parse: they go to the context's Messages, and an error name, a null
 * or an ErroneousTree stands in for the bad part. Annotations and doc comments wait as pending
 * state until the next declaration attaches them. Nesting is counted, so very deep input ends in a
 * report instead of exhausting the stack.
 */
#include "parse/parser.h"

#include <algorithm>

#include "annotate/annotation_manager.h"
#include "annotate/const_folding.h"
#include "diag/messages.h"
#include "parse/literals.h"
#include "parse/token_cursor.h"
#include "tree/token_sets.h"
#include "util/name_table.h"
#include "util/options.h"

namespace voxc {

using K = TokenKind;

namespace {

constexpr int32_t kError = int32_t(LogLevel::ERROR);
constexpr int32_t kWarning = int32_t(LogLevel::WARNING);

// Comments are kept apart from blanks because they can become doc comments or part of embedded
// code; skipLines therefore stops at one.
bool isBlank(K k) { return k == K::WHITESPACE || k == K::NEWLINE; }
bool isComment(K k) { return k == K::LINE_COMMENT || k == K::BLOCK_COMMENT; }

// Binding strength of a token as an infix or postfix operator; -1 ends the expression, since
// bounds start at 0. A higher number binds tighter, so a + b * c groups the product first. The bit
// operators (40) bind looser than the comparisons (50 and 60): a & b == c reads as a & (b == c).
int precedence(K k) {
    switch (k) {
        case K::LPAREN:
        case K::LBRACK:
        case K::DOT: return 100;
        case K::AS:
        case K::COLON:
        case K::INSTANCEOF: return 90;
        case K::STAR:
        case K::SLASH:
        case K::PERCENT: return 80;
        case K::PLUS:
        case K::MINUS: return 70;
        case K::GT:
        case K::LT:
        case K::QUESTION:
        case K::LE:
        case K::GE: return 60;
        case K::EQEQ:
        case K::NE: return 50;
        case K::AMP:
        case K::BAR:
        case K::CARET: return 40;
        case K::AND: return 30;
        case K::OR: return 20;
        case K::ASSIGN:
        case K::SPACESHIP: return 10;
        default: return -1;
    }
}

bool endsExpression(K k) { return inTokenSet(k, ENDS_EXPRESSION); }
bool isStatementKeyword(K k) { return inTokenSet(k, STATEMENT_KEYWORD); }
bool endsBlock(K k) { return inTokenSet(k, ENDS_BLOCK); }

// Counts the bytes that do not continue a UTF-8 sequence, so "岚a" with its four bytes gives 2.
// Columns and indexes advance by code points, not by bytes.
uint32_t codePoints(std::string_view s) {
    uint32_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// How many levels before the nesting limit block() stops reading statements. A statement that is
// still let in then has this many levels left for its expressions.
constexpr int kStatementHeadroom = 16;

// Bits for recover(), combined with "|". A line break and the end of the input stop it whatever
// bits are given.
enum RecoveryStop { STOP_PARENS = 1, STOP_ASSIGN = 2, STOP_KEYWORDS = 4 };

}  // namespace

class SourceParser::Impl {
public:
    // Reads the whole source at once; a null source is parsed as empty text.
    Impl(const ContextPtr& context, SourcePtr source, bool allowEmpty)
        : Impl(context, source, allowEmpty, source ? source->readContent() : std::string(), Position{}) {}
    Impl(const ContextPtr& context, SourcePtr source, bool allowEmpty, std::string text, const Position& start)
        : names_(NameTable::instance(context)), options_(Options::instance(context)),
          messages_(Messages::instance(context)), annotations_(context->lookup<AnnotationManager>()),
          source_(std::move(source)), allowEmpty_(allowEmpty), cursor_(std::move(text), options_->ideMode, start) {
        auto manager = SourceManager::instance(context);
        // Trees and reports carry the identity of the source's root where it has one, otherwise
        // that of the source itself.
        SourcePtr root = source_ ? manager->rootOf(source_.get()) : nullptr;
        sourceId_ = manager->identityOf(root ? root : source_);
        uri_ = manager->uriOf(sourceId_);
        // The rules look at the current token before they move, so the first one has to be loaded
        // here.
        next();
    }

    // ---- token cursor -------------------------------------------------------------------------

    const Token& tok() const { return cursor_.current(); }
    K kind() const { return tok().kind; }
    std::string text() const { return std::string(cursor_.text()); }
    size_t offset() const { return tok().offset; }

    // Moves one token on and remembers where the last significant one ended. Blanks, comments and
    // zero-length tokens leave prevEnd_ alone, which is why finish() can run after trailing blanks
    // were skipped and still end the tree at its last real token. Moving the cursor by another way
    // would break the tree ranges.
    void next() {
        const Token& t = cursor_.current();
        if (t.length && !isBlank(t.kind) && !isComment(t.kind)) prevEnd_ = t.end;
        cursor_.next();
    }
    // The skipping helpers differ in reach: skipBlanks stops at a line break, skipLines passes
    // line breaks but stops at a comment, skipTrivia passes both. Which one a rule calls after a
    // token decides whether the construct may go on in the next line, so they cannot be exchanged
    // freely.
    void skipBlanks() {
        while (kind() == K::WHITESPACE) next();
    }
    void skipLines() {
        while (isBlank(kind())) next();
    }
    void skipTrivia() {
        while (isBlank(kind()) || isComment(kind())) next();
    }
    void advanceBlanks() {
        next();
        skipBlanks();
    }
    void advanceLines() {
        next();
        skipLines();
    }

    // ---- reports --------------------------------------------------------------------------------

    Range tokenRange() const {
        // The width counts code points and the end stays on the start line, even for a token that
        // spans several lines.
        uint32_t n = codePoints(cursor_.text());
        Position s = tok().start;
        return {s, {s.line, s.column + n, s.index + n}};
    }
    // A mark one column wide at the current token, for something missing in front of it; marking
    // the whole token would blame the token itself.
    Range firstColumn() const {
        Position s = tok().start;
        return {s, {s.line, s.column + 1, s.index + 1}};
    }
    Range toCurrent(const Position& from) const { return {from, tok().start}; }

    void report(const Range& r, const std::string& key, FormatArgs args = {}, int32_t level = kError) {
        if (suppressed()) return;
        reportAt(*messages_, uri_, r, level, key, args);
    }
    void reportToken(const std::string& key, FormatArgs args = {}) { report(tokenRange(), key, args); }
    // After a nesting overflow, the reports of the levels it unwinds would only repeat it; they stay
    // quiet until the next statement or declaration starts.
    bool suppressed() const { return overflowing_; }

    // The key stays a literal until it is reported: expecting is on every statement's path.
    bool expect(K k, std::string_view key) {
        // On a match the blanks after the token go too, but not a line break. On a mismatch
        // nothing is consumed: the caller simply carries on from the same token, so loops around
        // it need their own check that the cursor moved.
        if (kind() == k) {
            advanceBlanks();
            return true;
        }
        reportToken(std::string(key));
        return false;
    }

    template <class T>
    std::shared_ptr<T> make(const Position& start) {
        // The new tree starts with an empty range at start; the caller widens it with finish() or
        // sets the end itself.
        auto t = std::make_shared<T>();
        t->source = sourceId_;
        t->start = start;
        t->end = start;
        return t;
    }
    template <class T>
    std::shared_ptr<T> make() {
        return make<T>(tok().start);
    }
    template <class T>
    std::shared_ptr<T> finish(std::shared_ptr<T> t) {
        t->end = prevEnd_;
        // A tree that took no token would end before its start, because prevEnd_ still belongs to
        // the token before it; its range becomes empty instead.
        if (t->end.index < t->start.index) t->end = t->start;
        return t;
    }

    std::shared_ptr<IdentifierTree> identifier(NamePtr name, const Position& start, const Position& end) {
        auto id = make<IdentifierTree>(start);
        id->name = std::move(name);
        id->end = end;
        return id;
    }
    // A zero-width identifier carrying the shared error name. It keeps name fields non-null, which
    // later code such as method() relies on when it reads m->name->name.
    std::shared_ptr<IdentifierTree> errorName() { return identifier(names_->error, tok().start, tok().start); }
    // The current identifier token, consumed with the blanks after it.
    std::shared_ptr<IdentifierTree> takeIdentifier() {
        auto id = identifier(names_->intern(cursor_.text()), tok().start, tok().end);
        advanceBlanks();
        return id;
    }

    // Collects tokens up to a stop into an erroneous tree, reported with the message of `key`. The
    // first token is always taken (unless it ends the line), so recovery makes progress.
    std::shared_ptr<ErroneousTree> recover(const std::string& key, int stops) {
        auto err = make<ErroneousTree>();
        bool first = true;
        while (kind() != K::NEWLINE && kind() != K::END_OF_INPUT) {
            K k = kind();
            // A stop counts only from the second token on, so a recovery that starts on "=" or a
            // keyword still moves past it.
            bool stop = ((stops & STOP_PARENS) && (k == K::LPAREN || k == K::RPAREN)) ||
                        ((stops & STOP_ASSIGN) && k == K::ASSIGN) || ((stops & STOP_KEYWORDS) && isStatementKeyword(k));
            if (stop && !first) break;
            err->skipped.push_back({int32_t(k), text()});
            next();
            first = false;
        }
        err->end = tok().start;
        // The text is formatted once and kept on the tree as well as reported, which is why
        // reportErroneous builds its Diagnostic directly instead of going through report() with a
        // key.
        err->message = Catalogue::instance().format(key);
        reportErroneous(*err);
        return err;
    }
    void reportErroneous(const ErroneousTree& err) {
        if (suppressed()) return;
        Diagnostic d;
        d.uri = uri_;
        d.range = {err.start, err.end};
        d.message = err.message;
        d.level = kError;
        messages_->report(d);
    }

    // ---- nesting ----------------------------------------------------------------------------------

    struct Depth {
        Impl& p;
        // One level is counted for the lifetime of the object, so each return path out of a rule
        // gives it back.
        explicit Depth(Impl& parser) : p(parser) { ++p.depth_; }
        ~Depth() { --p.depth_; }
    };
    // extra is for chains built in a loop: a.b.c and a + b + c do not recurse here, but the tree
    // grows one level deeper with each link. Callers pass the number of links so that the tree's
    // depth is limited along with the parser's own.
    bool tooDeep(int extra = 0) const { return depth_ + extra > kMaxNesting; }
    // Skips the rest of the line as one erroneous tree and quiets the reports left on that line.
    std::shared_ptr<ErroneousTree> overflow() {
        auto err = make<ErroneousTree>();
        while (kind() != K::NEWLINE && kind() != K::END_OF_INPUT) {
            err->skipped.push_back({int32_t(kind()), text()});
            next();
        }
        err->end = tok().start;
        err->message = Catalogue::instance().format("parse.expr.err");
        reportErroneous(*err);
        // Set only after the report, because reportErroneous says nothing once the flag is on. An
        // overflow reached while it is already on stays silent for the same reason.
        overflowing_ = true;
        return err;
    }

    // A statement nested too deep: skipped up to and including the "结束" that closes it (or up to the
    // "结束" of the enclosing block), reported once.
    void overflowStatement() {
        auto err = make<ErroneousTree>();
        // The constructs opened within the skipped text: for IF LOOP END LOOP END IF it runs 1, 2,
        // 1, 0 and the skip ends there. A statement that opens nothing leaves it at 0, so the skip
        // runs to the END of the enclosing block, which is left for the caller of block() to
        // match.
        int open = 0;
        while (kind() != K::END_OF_INPUT) {
            K k = kind();
            if (k == K::END) {
                if (open == 0) break;
                next();
                // The closing keyword must be taken together with its END; seen alone in the next
                // round it would count as a new opening.
                skipBlanks();
                // The keyword after "结束" names what it closes; it opens nothing.
                if (kind() == K::IF || kind() == K::LOOP || kind() == K::SWITCH || kind() == K::EVENT) next();
                if (--open == 0) break;
                continue;
            }
            if (k == K::IF || k == K::LOOP || k == K::SWITCH || k == K::EVENT) ++open;
            if (!isBlank(k)) err->skipped.push_back({int32_t(k), text()});
            next();
        }
        err->end = tok().start;
        err->message = Catalogue::instance().format("parse.expr.err");
        reportErroneous(*err);
    }

    // ---- declarations -----------------------------------------------------------------------------

    template <class T>
    void attach(const std::shared_ptr<T>& decl) {
        // Hands over the pending annotations and comment and clears them, so the next declaration
        // cannot get them again. Rules attach before reading a body, or a declaration inside it
        // would take what was written for the outer one. The processors run here too and so see
        // only what was set beforehand, such as methodKind or isParameter, not yet the name or
        // type.
        for (auto& a : pendingAnnotations_) decl->annotations.push_back(std::move(a));
        pendingAnnotations_.clear();
        decl->docComment = std::move(pendingComment_);
        pendingComment_ = nullptr;
        processParseAnnotations(decl);
    }

    // Parse-time annotation processors set modifiers and method kinds, and may exclude the declaration
    // (decl->included).
    void processParseAnnotations(const std::shared_ptr<AnnotatedTree>& decl) {
        if (annotations_ && !decl->annotations.empty()) annotations_->processAnnotations(PHASE_PARSE, decl);
    }

    // Builds the comment from the current token without consuming it. The block flag is set only
    // for block comments within a class.
    std::shared_ptr<Comment> comment(bool inClass) {
        auto c = std::make_shared<Comment>();
        c->source = sourceId_;
        c->start = tok().start;
        c->end = tok().end;
        c->block = inClass && kind() == K::BLOCK_COMMENT;
        c->text = text();
        return c;
    }

    std::shared_ptr<CompilationUnitTree> compilationUnit() {
        auto unit = make<CompilationUnitTree>();
        // While this is set, classDecl, method and eventHandler raise the unit's level as they
        // meet declarations. The other entry points leave it null, hence the checks there.
        unit_ = unit;
        while (true) {
            size_t before = offset();
            // A new declaration starts with its reports switched on again, whatever happened to
            // the one before.
            overflowing_ = false;
            K k = kind();
            if (k == K::END_OF_INPUT) break;
            switch (k) {
                case K::NEWLINE: advanceLines(); break;
                case K::WHITESPACE: skipBlanks(); break;
                case K::LINE_COMMENT:
                case K::BLOCK_COMMENT:
                    // A later comment replaces an earlier one, so a declaration gets the comment
                    // read last before it, even with blank lines between.
                    pendingComment_ = comment(false);
                    advanceLines();
                    break;
                case K::AT: pendingAnnotations_ = annotations(); break;
                case K::PACKAGE:
                    // The first package line stays in force; a second one is skipped to the end of
                    // its line and reported as a whole.
                    if (unit->packageName) {
                        auto err = make<ErroneousTree>();
                        while (kind() != K::NEWLINE && kind() != K::END_OF_INPUT) {
                            err->skipped.push_back({int32_t(kind()), text()});
                            next();
                        }
                        err->end = tok().start;
                        err->message = Catalogue::instance().format("parse.package.define.duplicate");
                        reportErroneous(*err);
                    } else {
                        advanceBlanks();
                        unit->packageName = qualifiedName();
                        // What was written before the package line belongs to the unit itself, not
                        // to the first class.
                        attach(unit);
                    }
                    break;
                case K::CLASS: {
                    auto c = classDecl();
                    // An excluded declaration has still been parsed in full, so the cursor stands
                    // behind it and only the tree is dropped.
                    if (c->included) unit->definitions.push_back(c);
                    break;
                }
                case K::VAR:
                case K::CONST:
                case K::METHOD:
                case K::EVENT:
                case K::CODE:
                case K::AT_CODE: {
                    StmtPtr t;
                    bool included = true;
                    if (k == K::VAR || k == K::CONST) {
                        auto v = variable(false, k == K::CONST);
                        included = v->included;
                        t = v;
                    } else if (k == K::METHOD) {
                        auto m = method(0);
                        included = m->included;
                        t = m;
                    } else if (k == K::EVENT) {
                        auto e = eventHandler();
                        included = e->included;
                        t = e;
                    } else {
                        t = code();
                    }
                    // The declaration is read completely either way. Without the option it is left
                    // out and reported over its range, which avoids a separate "unexpected" for
                    // each of its tokens.
                    if (options_->enableTopLevelStmt) {
                        if (included) unit->definitions.push_back(t);
                    } else {
                        report(toCurrent(t->start), "parse.top-level.statements.unsupported");
                    }
                    break;
                }
                default:
                    if (options_->enableTopLevelStmt) {
                        auto s = statement();
                        if (s) unit->definitions.push_back(s);
                        else if (offset() == before) unexpected();
                    } else {
                        unexpected();
                    }
            }
            if (offset() == before && kind() != K::END_OF_INPUT) next();  // never stand still
        }
        unit->end = tok().start;
        unit_ = nullptr;
        return unit;
    }

    void unexpected() {
        reportToken("parse.unexpected", {text()});
        advanceBlanks();
    }

    // Builds the chain from the left: a.b.c becomes access(access(a, b), c), and each link starts
    // where a starts. The result is never null, since a missing part becomes an error name. Only
    // blanks are skipped between the parts, so a line break ends the name.
    ExprPtr qualifiedName() {
        ExprPtr result;
        Position start = tok().start;
        if (kind() == K::IDENTIFIER) {
            result = takeIdentifier();
        } else {
            reportToken("parse.expected.identifier");
            return errorName();
        }
        int links = 0;
        while (kind() == K::DOT) {
            // After the overflow the rest of the line is gone, and the links read so far are the
            // answer.
            if (tooDeep(++links)) {
                overflow();
                break;
            }
            auto fa = make<FieldAccessTree>(start);
            fa->target = result;
            advanceBlanks();
            if (kind() == K::IDENTIFIER) {
                fa->member = takeIdentifier();
            } else {
                reportToken("parse.expected.identifier");
                fa->member = errorName();
            }
            result = finish(fa);
        }
        return result;
    }

    std::shared_ptr<ClassTree> classDecl() {
        // A class settles the unit's level for good: method() and eventHandler() raise it only
        // from STATEMENT_LEVEL.
        if (unit_) unit_->level = CLASS_LEVEL;
        auto cls = make<ClassTree>();
        // Has to come before the members are read, as they attach pending annotations and comments
        // of their own.
        attach(cls);
        expect(K::CLASS, "parse.expected.class");
        if (kind() == K::IDENTIFIER) {
            cls->name = takeIdentifier();
        } else {
            reportToken("parse.class.expected.name");
            cls->name = errorName();
        }
        if (kind() == K::LT) {
            advanceBlanks();
            while (true) {
                // Reads a list such as <T, U = a.b>. A missing name becomes an error name, so the
                // later parameters keep their positions.
                TemplateParameter param;
                if (kind() == K::IDENTIFIER) {
                    param.name = takeIdentifier();
                } else {
                    reportToken("parse.expected.identifier");
                    param.name = errorName();
                }
                if (kind() == K::ASSIGN) {
                    advanceBlanks();
                    param.defaultType = qualifiedName();
                }
                cls->templateParameters.push_back(std::move(param));
                if (kind() != K::COMMA) break;
                advanceBlanks();
            }
            expect(K::GT, "parse.expected.gt");
        }
        if (kind() == K::COLON || kind() == K::EXTENDS) {
            advanceBlanks();
            cls->superclass = type();
        }
        expect(K::NEWLINE, "parse.expected.newline");
        while (true) {
            size_t before = offset();
            overflowing_ = false;
            K k = kind();
            // Only the next CLASS token or the end of the input ends the loop. Annotations and
            // comments written ahead of a following class are therefore read here; they stay
            // pending after the return, and that class attaches them.
            if (k == K::CLASS || k == K::END_OF_INPUT) break;
            switch (k) {
                case K::VAR:
                case K::CONST:
                case K::METHOD:
                case K::GETTER:
                case K::SETTER:
                case K::DEFINE_EVENT:
                case K::EVENT: {
                    auto m = classMember();
                    if (m->included) cls->members.push_back(m);
                    break;
                }
                case K::CODE:
                case K::AT_CODE: cls->codeStatements.push_back(code()); break;
                case K::AT: pendingAnnotations_ = annotations(); break;
                case K::LINE_COMMENT:
                case K::BLOCK_COMMENT:
                    pendingComment_ = comment(true);
                    advanceLines();
                    break;
                case K::NEWLINE: advanceBlanks(); break;
                case K::WHITESPACE: skipBlanks(); break;
                // The closing pair is consumed without leaving the loop, so line breaks and
                // comments behind it are taken here as well.
                case K::END:
                    advanceBlanks();
                    expect(K::CLASS, "parse.expected.class");
                    break;
                default: unexpected();
            }
            // Keeps the loop moving when a rule took nothing; without it the same token would be
            // tried forever.
            if (offset() == before && kind() != K::END_OF_INPUT) next();
        }
        cls->end = tok().length ? tok().end : tok().start;
        return cls;
    }

    // The field, method, property accessor, event declaration or handler at the cursor; null at any
    // other token.
    std::shared_ptr<AnnotatedTree> classMember() {
        // The tokens accepted here are those classDecl dispatches on, so the result it
        // dereferences is not null. A caller coming through parseClassMember can get null and has
        // to check.
        switch (K k = kind()) {
            case K::VAR:
            case K::CONST: return variable(false, k == K::CONST);
            case K::METHOD: return method(0);
            case K::GETTER: return method(1);
            case K::SETTER: return method(2);
            case K::DEFINE_EVENT: return method(3);
            case K::EVENT: return eventHandler();
            default: return nullptr;
        }
    }

    // Reads a field, a local variable or a parameter. The first two begin with a keyword that is
    // skipped here; a parameter has none and begins with its annotations or its name. Type and
    // initial value are optional as far as the syntax goes.
    std::shared_ptr<VariableTree> variable(bool parameter, bool constant) {
        auto var = make<VariableTree>();
        var->isParameter = parameter;
        attach(var);
        if (!parameter) {
            advanceBlanks();
        } else if (kind() == K::AT) {
            // A parameter's annotations stand inline, so attach() found none pending and ran no
            // processors; they run here instead.
            var->annotations = annotations();
            processParseAnnotations(var);
        }
        if (kind() == K::IDENTIFIER) {
            var->name = takeIdentifier();
        } else {
            report(firstColumn(), "parse.expected.identifier");
            var->name = errorName();
        }
        if (kind() == K::COLON || kind() == K::AS) {
            advanceBlanks();
            var->varType = type();
            if (!var->varType) reportToken("parse.type.expected");
            if (kind() == K::QUESTION) {
                var->modifiers |= FLAG_NULLABLE_MARK;
                advanceBlanks();
            }
        }
        if (kind() == K::ASSIGN) {
            advanceBlanks();
            // An initial value of embedded code runs to the end of the line and is kept as raw
            // segments. It offers no expression to take a type from, so the variable needs a
            // written one, and a parameter may not have such a value. Either case is reported, yet
            // the tree keeps the value.
            if (kind() == K::CODE) {
                auto ce = make<CodeExpressionTree>();
                advanceBlanks();
                Position first = tok().start;
                if (auto seg = codeLine(first, K::NEWLINE)) ce->segments.push_back(seg);
                finish(ce);
                var->init = ce;
                if (parameter) report(toCurrent(ce->start), "parse.parameter.code.unsupported");
                if (!var->varType) report(toCurrent(var->start), "parse.var.code.must-explicit-type");
            } else {
                var->init = expression(0);
            }
        }
        // The last part present gives the end. With neither value nor type the range runs up to
        // the next token and so includes the blanks after the name.
        if (var->init) var->end = var->init->end;
        else if (var->varType) var->end = var->varType->end;
        else var->end = tok().start;
        if (constant) var->modifiers |= FLAG_CONSTANT;
        return var;
    }

    // Starts behind the "(" and leaves the ")" to the caller. A line break may follow a comma, and
    // a trailing comma yields one more parameter with an error name.
    void parameters(MethodTree& m) {
        if (kind() == K::RPAREN) return;
        while (true) {
            m.parameters.push_back(variable(true, false));
            if (kind() != K::COMMA) break;
            advanceLines();
        }
    }

    // Name, parameters and return type of a method or an event handler.
    void returnType(MethodTree& m, const char* missingKey) {
        // Reads only the optional type after ":" or AS. With a null missingKey a missing type is
        // not reported here; method() does so for getters and setters, which have rules of their
        // own.
        if (kind() != K::COLON && kind() != K::AS) return;
        Position colon = tok().start;
        advanceBlanks();
        m.returnType = type();
        if (!m.returnType && missingKey)
            report(toCurrent(colon), missingKey, {m.name ? m.name->name->getString() : ""});
    }

    // methodKind is 0 for a method, 1 for a getter, 2 for a setter and 3 for an event declaration.
    // The name may be an identifier, an operator token, or "[]" and "[]=" put together from
    // several tokens. The checks on the parameter count and return type only report; the tree is
    // kept in each case.
    std::shared_ptr<MethodTree> method(int methodKind) {
        if (unit_ && unit_->level == STATEMENT_LEVEL) unit_->level = MEMBER_LEVEL;
        auto m = make<MethodTree>();
        m->methodKind = methodKind;
        attach(m);
        advanceBlanks();
        bool noName = false;
        switch (kind()) {
            case K::IDENTIFIER: m->name = takeIdentifier(); break;
            case K::LBRACK: {
                Position start = tok().start;
                advanceBlanks();
                if (kind() != K::RBRACK) {
                    report(toCurrent(start), "parse.method.overload.brackets");
                    advanceBlanks();
                    m->name = identifier(names_->intern(""), start, start);
                } else {
                    Position end = tok().end;
                    advanceBlanks();
                    // "[]" followed by "=" is the indexed store, otherwise the indexed read. The
                    // name's range runs from the "[" to the last token used, and the counts below
                    // compare the names as "[]" and "[]=".
                    NamePtr name = names_->opIndex;
                    if (kind() == K::ASSIGN) {
                        end = tok().end;
                        name = names_->opIndexAssign;
                        advanceBlanks();
                    }
                    m->name = identifier(name, start, end);
                }
                m->modifiers |= FLAG_OPERATOR;
                break;
            }
            case K::LPAREN: noName = true; break;
            default:
                if (NamePtr op = operatorMethodName(*names_, kind())) {
                    m->name = identifier(op, tok().start, tok().end);
                    m->modifiers |= FLAG_OPERATOR;
                    advanceBlanks();
                } else {
                    reportToken("parse.method.name.invalid");
                    m->name = errorName();
                }
        }
        // Without a "(" neither parameters nor a body are read; the caller goes on from this
        // token.
        if (kind() != K::LPAREN) {
            reportToken("parse.expected.lparen");
            return finish(m);
        }
        if (noName) {
            // method(…) without a name still gets an error name, so that the parameters and body
            // can be read as usual and no follow-up errors arise from them.
            m->name = errorName();
            m->start = tok().start;
            m->end = tok().end;
            reportToken("parse.method.expected.name");
        }
        advanceLines();
        parameters(*m);
        expect(K::RPAREN, "parse.expected.rparen");
        const std::string& name = m->name->name->getString();
        size_t params = m->parameters.size();
        if (m->modifiers & FLAG_OPERATOR) {
            if (name == "[]=" && params != 2) report(toCurrent(m->start), "parse.method.op.array.param.err");
            if (name == "[]" && params != 1) report(toCurrent(m->start), "parse.method.op.param.err");
        }
        // A getter takes no parameter and must give a type; a setter takes exactly one and must
        // not give a type.
        if (methodKind == 1 && params > 0) report(toCurrent(m->start), "parse.getter.param.err", {name});
        if (methodKind == 2 && params != 1) report(toCurrent(m->start), "parse.setter.param.err", {name});
        returnType(*m, methodKind == 0 ? "parse.method.expected.return" : nullptr);
        if (methodKind == 1 && !m->returnType) report(toCurrent(m->start), "parse.getter.return.err", {name});
        if (methodKind == 2 && m->returnType) report(toCurrent(m->start), "parse.setter.return.err", {name});
        // An event declaration ends with its signature; reading a body would swallow the members
        // after it.
        if (methodKind == 3) return finish(m);
        if (noName) {
            // The range stays on the "(" that stood where the name was missing.
            Position s = m->start, e = m->end;
            methodBody(*m);
            m->start = s;
            m->end = e;
            return m;
        }
        methodBody(*m);
        return finish(m);
    }

    void methodBody(MethodTree& m) {
        // The short form "= …" has no END. It holds a line of code, an ellipsis or one expression,
        // and becomes a block like the long form, so later stages meet a single shape of body.
        if (kind() == K::ASSIGN) {
            advanceBlanks();
            auto body = make<BlockTree>();
            if (kind() == K::CODE) {
                body->statements.push_back(code());
            } else if (kind() == K::ELLIPSIS) {
                // The flag, not the empty block, tells an elided body from one without statements.
                // The range is set from the token because there is no statement to take it from.
                m.modifiers |= FLAG_ELIDED_BODY;
                body->start = tok().start;
                body->end = tok().end;
                advanceBlanks();
            } else {
                ExprPtr e = expression(0);
                if (!e) {
                    reportToken("parse.expr.err");
                } else {
                    // A plain expression is wrapped as the returned value: "= a + b" becomes a
                    // block with one statement returning a + b. A written return is taken as it
                    // is, otherwise it would be wrapped twice.
                    if (e->getKind() != TreeKind::RETURN) {
                        auto r = make<ReturnTree>(e->start);
                        r->expression = e;
                        r->end = e->end;
                        e = r;
                    }
                    auto st = make<ExpressionStatementTree>(e->start);
                    st->expression = e;
                    st->end = e->end;
                    body->statements.push_back(st);
                }
            }
            if (!body->statements.empty()) {
                body->start = body->statements.front()->start;
                body->end = body->statements.back()->end;
            }
            m.body = body;
            return;
        }
        m.body = block();
        expect(K::END, "parse.expected.end");
        // A method must close with METHOD, while an accessor may close with either PROPERTY or
        // METHOD.
        if (m.methodKind == 0) {
            expect(K::METHOD, "parse.expected.method");
        } else if (kind() == K::PROPERTY || kind() == K::METHOD) {
            advanceBlanks();
        } else {
            // One column wider than the token, so the mark is visible even at the end of the
            // input, where the token has no width.
            Range r = tokenRange();
            r.end.column += 1;
            r.end.index += 1;
            report(r, "parse.method.expected.property-end");
        }
    }

    std::shared_ptr<EventTree> eventHandler() {
        if (unit_ && unit_->level == STATEMENT_LEVEL) unit_->level = MEMBER_LEVEL;
        auto ev = make<EventTree>();
        attach(ev);
        advanceBlanks();
        // Bound 99 admits only calls, indexing and member access, all at 100. A ":" is also the
        // cast operator at 90, and a lower bound would read a.b:c(…) as a cast of a.b to c instead
        // of target a.b and event c.
        ev->target = expression(99);
        if (!ev->target) reportToken("parse.event.expected.target");
        expect(K::COLON, "parse.expected.colon");
        if (kind() == K::IDENTIFIER) {
            ev->name = takeIdentifier();
        } else {
            reportToken("parse.event.expected.name");
            ev->name = errorName();
        }
        if (kind() != K::LPAREN) {
            // Skips to a parenthesis or the end of the line. If that is a "(", the signature can
            // still be read, so a stray word after the name costs only one report.
            recover("parse.expr.err", STOP_PARENS);
            if (kind() == K::LPAREN) eventSignature(*ev);
        } else {
            eventSignature(*ev);
        }
        ev->body = block();
        expect(K::END, "parse.expected.end");
        expect(K::EVENT, "parse.expected.event");
        return finish(ev);
    }

    // Entered on the "(", unlike parameters(), which starts behind it.
    void eventSignature(EventTree& ev) {
        advanceBlanks();
        parameters(ev);
        expect(K::RPAREN, "parse.expected.rparen");
        returnType(ev, "parse.event.expected.return");
    }

    std::vector<std::shared_ptr<AnnotationTree>> annotations() {
        std::vector<std::shared_ptr<AnnotationTree>> out;
        while (kind() == K::AT) {
            auto a = make<AnnotationTree>();
            advanceBlanks();
            // These two words are keywords to the lexer, so qualifiedName would refuse them as
            // annotation names.
            if (kind() == K::GETTER || kind() == K::SETTER) {
                a->name = identifier(kind() == K::GETTER ? names_->getter : names_->setter, tok().start, tok().end);
                advanceBlanks();
            } else {
                a->name = qualifiedName();
            }
            if (kind() == K::LPAREN) {
                advanceLines();
                if (kind() != K::RPAREN) {
                    while (true) {
                        ExprPtr e = expression(0);
                        if (!e) reportToken("parse.expr.array.element.null");
                        // A missing argument is reported but still stored as null, which keeps the
                        // positions of the others; readers of the list must expect it.
                        a->arguments.push_back(e);
                        if (kind() != K::COMMA) break;
                        advanceLines();
                    }
                }
                expect(K::RPAREN, "parse.expected.rparen");
            }
            auto fa = treeAs<FieldAccessTree>(a->name);
            auto target = fa ? treeAs<IdentifierTree>(fa->target) : nullptr;
            if (target && target->name == names_->propertyRequirement) {
                // The dotted form is rewritten to the plain one: with P for the required name,
                // @P.x(y) becomes @P with the arguments x, y. The range is saved first, because
                // the name is cut down to P before the warning is given.
                Range r{a->name->start, a->name->end};
                a->arguments.insert(a->arguments.begin(), fa->member);
                a->name = target;
                if (int32_t(options_->sourceVersion) >= int32_t(SourceVersion::VERSION_4_7))
                    report(r, "parse.annotation.require-setter.compat", {}, kWarning);
            }
            finish(a);
            out.push_back(a);
            // Passes the end of the line, and a comment if one stands there, so that annotations
            // on the following lines join the same list. The comment is not kept.
            if (isBlank(kind()) || isComment(kind())) {
                next();
                skipLines();
            }
        }
        return out;
    }

    // ---- statements ---------------------------------------------------------------------------------

    std::shared_ptr<BlockTree> block() {
        // Reads statements up to a token that ends a block and leaves that token in place; the
        // caller checks that it is the right one.
        auto b = make<BlockTree>();
        Depth depth(*this);
        while (!endsBlock(kind())) {
            size_t before = offset();
            overflowing_ = false;
            // Statements give up before the expressions inside them would.
            if (tooDeep(kStatementHeadroom)) {
                overflowStatement();
                continue;
            }
            StmtPtr s = statement();
            if (s) b->statements.push_back(s);
            // Nothing was taken and the block is not over, so no rule knows this token; it is
            // reported and stepped over, or the loop would never end.
            if (offset() == before) {
                if (endsBlock(kind())) break;
                unexpected();
                if (offset() == before) next();
            }
        }
        b->end = tok().start;
        return b;
    }

    // A null answer means there is nothing to add: a comment, a block end, or no expression at
    // this token. The caller tells the harmless cases from the others by whether the cursor moved.
    StmtPtr statement() {
        if (isBlank(kind())) skipLines();
        Depth depth(*this);
        if (endsBlock(kind())) return nullptr;
        switch (kind()) {
            case K::LINE_COMMENT:
            case K::BLOCK_COMMENT: advanceLines(); return nullptr;
            case K::VAR:
            case K::CONST: return variable(false, kind() == K::CONST);
            case K::EVENT: return eventHandler();
            case K::CODE:
            case K::AT_CODE: return code();
            // The annotations stay pending across the recursive call, whose declaration then
            // attaches them.
            case K::AT: pendingAnnotations_ = annotations(); return statement();
            case K::IF: return ifStatement();
            case K::SWITCH: return switchStatement();
            case K::LOOP: return loopStatement();
            default: break;
        }
        ExprPtr e = expression(0);
        if (!e) return nullptr;
        // Only expressions with an effect of their own may stand as statements, so a lone a + b is
        // reported. An erroneous tree passes, since it was reported when it was built.
        switch (e->getKind()) {
            case TreeKind::METHOD_INVOKE:
            case TreeKind::BREAK:
            case TreeKind::CONTINUE:
            case TreeKind::RETURN:
            case TreeKind::SUBSCRIBE_EVENT:
            case TreeKind::ASSIGN:
            case TreeKind::EXCHANGE:
            case TreeKind::AWAIT:
            case TreeKind::ERRONEOUS: break;
            default: report({e->start, e->end}, "parse.expr.unwell-formed");
        }
        auto st = make<ExpressionStatementTree>(e->start);
        st->expression = e;
        st->end = e->end;
        return st;
    }

    StmtPtr ifStatement() {
        auto top = make<IfTree>();
        advanceBlanks();
        top->condition = expression(0);
        if (!top->condition) report({top->start, tok().start}, "parse.if.expected.condition");
        if (kind() == K::THEN) {
            advanceLines();
            top->thenBlock = block();
        }
        // chain is the innermost branch so far. Each further condition hangs as an IfTree in the
        // elsePart of the one before: for conditions a, b and a last plain branch, top.elsePart is
        // the tree for b, and that tree's elsePart is the last block. The loop needs no recursion,
        // hence the count of links.
        std::shared_ptr<IfTree> chain = top;
        int links = 0;
        while (kind() == K::ELSE) {
            advanceBlanks();
            // An ELSE with nothing else on its line opens the plain branch; anything but a line
            // break or line comment starts a further condition.
            if (kind() == K::NEWLINE || kind() == K::LINE_COMMENT) {
                chain->elsePart = block();
            } else {
                if (tooDeep(++links)) {
                    overflow();
                    // overflow() stops at the line break. Passing it lets the check for END look
                    // at the next token.
                    skipLines();
                    break;
                }
                auto nested = make<IfTree>();
                nested->condition = expression(0);
                nested->thenBlock = block();
                // The single END IF belongs to the outermost tree, so an inner branch ends with
                // its block.
                nested->end = nested->thenBlock->end;
                chain->elsePart = nested;
                chain = nested;
            }
        }
        expect(K::END, "parse.expected.end");
        expect(K::IF, "parse.expected.if");
        return finish(top);
    }

    StmtPtr switchStatement() {
        auto sw = make<SwitchTree>();
        advanceBlanks();
        sw->selector = expression(0);
        if (!sw->selector) reportToken("parse.switch.expected.condition");
        if (kind() != K::CASE) {
            // The tokens between the selector and the first CASE are skipped and reported as one
            // range.
            Position reached = tok().start;
            while (kind() != K::CASE && kind() != K::END_OF_INPUT) next();
            report(toCurrent(reached), "parse.switch.case-only");
        }
        while (true) {
            if (kind() == K::CASE) {
                auto c = make<CaseTree>();
                advanceBlanks();
                while (true) {
                    ExprPtr cond = expression(0);
                    // Unlike arguments and array elements, a missing condition is not stored, so
                    // the conditions of a case are non-null.
                    if (!cond) reportToken("parse.case.expected.condition");
                    else c->conditions.push_back(cond);
                    if (kind() != K::COMMA) break;
                    advanceBlanks();
                }
                c->body = block();
                c->end = c->body->end;
                sw->cases.push_back(c);
            } else if (kind() == K::ELSE) {
                // The default branch is a CaseTree without conditions, kept in a field of its own
                // and not in cases.
                auto c = make<CaseTree>();
                advanceLines();
                c->body = block();
                c->end = c->body->end;
                sw->defaultCase = c;
            } else {
                break;
            }
        }
        expect(K::END, "parse.expected.end");
        expect(K::SWITCH, "parse.expected.switch");
        return finish(sw);
    }

    StmtPtr loopStatement() {
        // The kind of loop shows only after the first expression: a "," makes it a counting loop,
        // an arrow a walk over a collection, anything else a while loop. So the start is saved and
        // the tree is built afterwards.
        Position start = tok().start;
        advanceBlanks();
        expect(K::LPAREN, "parse.expected.lparen");
        ExprPtr e = expression(0);
        std::shared_ptr<LoopTree> loop;
        if (kind() == K::COMMA) {
            // For (i, 0, 10, 2) the variable is i, from is 0, to is 10 and step is 2. The step may
            // be left out and is then null; a missing end bound is reported.
            auto f = make<ForLoopTree>(start);
            if (e && e->getKind() != TreeKind::IDENTIFIER) report(toCurrent(e->start), "parse.loop.target.not-idt");
            f->variable = e;
            advanceBlanks();
            f->from = expression(0);
            expect(K::COMMA, "parse.expected.comma");
            f->to = expression(0);
            if (!f->to) report(firstColumn(), "parse.loop.end.null");
            if (kind() == K::COMMA) {
                advanceBlanks();
                f->step = expression(0);
            }
            loop = f;
        } else if (kind() == K::ARROW) {
            auto f = make<ForEachTree>(start);
            f->iterated = e;
            advanceBlanks();
            f->first = expression(0);
            if (!f->first) report(firstColumn(), "parse.loop.var1.null");
            else if (f->first->getKind() != TreeKind::IDENTIFIER)
                report(toCurrent(f->first->start), "parse.loop.var.must-idt");
            if (kind() == K::COMMA) {
                advanceBlanks();
                f->second = expression(0);
                // A missing second variable is only a warning, while a missing first one is an
                // error.
                if (!f->second) report(firstColumn(), "parse.loop.var2.null", {}, kWarning);
                else if (f->second->getKind() != TreeKind::IDENTIFIER)
                    report(toCurrent(f->second->start), "parse.loop.var.must-idt");
            }
            loop = f;
        } else {
            auto w = make<WhileLoopTree>(start);
            // The condition is null when no expression stood in the parentheses, and this is not
            // reported here.
            w->condition = e;
            loop = w;
        }
        expect(K::RPAREN, "parse.expected.rparen");
        expect(K::NEWLINE, "parse.expected.newline");
        loop->body = block();
        expect(K::END, "parse.expected.end");
        expect(K::LOOP, "parse.expected.loop");
        return finish(loop);
    }

    // ---- expressions --------------------------------------------------------------------------------

    ExprPtr expression(int bound) {
        // Reads a primary and then takes operators for as long as they bind tighter than bound. In
        // 1 + 2 * 3 - 4 the "+" reads its right side with bound 70, which takes the "*" at 80 but
        // not the "-" at 70; the outer loop then subtracts 4 from the sum. Null means that no
        // expression starts here, and reporting that is the caller's task.
        Depth depth(*this);
        if (tooDeep()) return overflow();
        ExprPtr left = primary();
        if (!left) return nullptr;
        // These take no operators behind them: a return has already read its whole value, and
        // after an erroneous tree an operator has nothing sound on its left.
        switch (left->getKind()) {
            case TreeKind::SUBSCRIBE_EVENT:
            case TreeKind::RETURN:
            case TreeKind::BREAK:
            case TreeKind::CONTINUE:
            case TreeKind::ERRONEOUS: return left;
            default: break;
        }
        int links = 0;
        while (true) {
            // Line breaks are passed before the operator is looked at, so an expression goes on in
            // the next line if that begins with one. A line that starts with "-" or "(" is
            // therefore read as part of the expression before it.
            skipTrivia();
            int prec = precedence(kind());
            if (prec <= bound) break;
            if (tooDeep(++links)) {
                overflow();
                break;
            }
            left = applyOperator(left, prec);
        }
        // Only a call with bound 0 takes the separator; an operand leaves it, so that the
        // enclosing expression ends there too.
        if (bound == 0 && kind() == K::SEMI) advanceLines();
        return left;
    }

    // Reads what follows left for the operator at the cursor and answers the new tree, which
    // starts where left starts. The operator must be one that precedence() knows, as the default
    // case treats the rest as binary.
    ExprPtr applyOperator(const ExprPtr& left, int prec) {
        // Saved now, because the cursor has moved on by the time the tree is filled or an error
        // reported.
        K op = kind();
        Position opStart = tok().start;
        switch (op) {
            case K::LPAREN: {
                auto call = make<MethodInvokeTree>(left->start);
                call->callee = left;
                advanceBlanks();
                if (kind() != K::RPAREN) {
                    while (true) {
                        // A missing argument is stored as null without a report, so the number of
                        // arguments matches the commas.
                        call->arguments.push_back(expression(0));
                        if (kind() != K::COMMA) break;
                        advanceBlanks();
                    }
                }
                expect(K::RPAREN, "parse.expected.rparen");
                return finish(call);
            }
            case K::LBRACK: {
                auto access = make<ArrayAccessTree>(left->start);
                access->array = left;
                advanceBlanks();
                // An empty index is reported, and the tree is kept with its index unset.
                if (kind() == K::RBRACK) {
                    reportToken("parse.expr.array-access.index.err");
                    advanceBlanks();
                    return finish(access);
                }
                access->index = expression(0);
                expect(K::RBRACK, "parse.expected.rbrack");
                return finish(access);
            }
            case K::DOT: {
                auto fa = make<FieldAccessTree>(left->start);
                fa->target = left;
                // The member may stand on the line after the dot.
                advanceLines();
                if (kind() == K::IDENTIFIER) {
                    fa->member = takeIdentifier();
                } else {
                    reportToken("parse.expected.identifier");
                    fa->member = errorName();
                }
                return finish(fa);
            }
            // ":" and AS mean the same cast. What follows is read as a type, not an expression,
            // and at 90 the cast binds tighter than arithmetic: a + b : T casts only b.
            case K::AS:
            case K::COLON: {
                auto cast = make<TypeCastTree>(left->start);
                cast->expression = left;
                advanceBlanks();
                cast->targetType = type();
                if (!cast->targetType) reportToken("parse.type.expected");
                return finish(cast);
            }
            case K::INSTANCEOF: {
                auto io = make<InstanceOfTree>(left->start);
                io->expression = left;
                advanceBlanks();
                io->testedType = type();
                if (!io->testedType) reportToken("parse.type.expected");
                return finish(io);
            }
            case K::ASSIGN:
            case K::SPACESHIP: {
                next();
                // Bound 10 takes all other operators into the right side but stops at a second "="
                // or exchange, whose strength is 10 as well.
                ExprPtr right = expression(10);
                if (op == K::ASSIGN) {
                    auto a = make<AssignTree>(left->start);
                    a->target = left;
                    a->value = right;
                    if (!right) reportToken("parse.expr.assign.right.null");
                    return finish(a);
                }
                auto x = make<ExchangeTree>(left->start);
                x->left = left;
                x->right = right;
                if (!right) reportToken("parse.expr.exchange.right.null");
                return finish(x);
            }
            default: {
                auto bin = make<BinaryTree>(left->start);
                bin->left = left;
                bin->op = int32_t(op);
                next();
                // The operator's own strength as the bound makes equal operators group from the
                // left: in a - b - c the right side of the first "-" is b alone.
                bin->right = expression(prec);
                if (!bin->right) report(toCurrent(opStart), "parse.expr.binary.right.null");
                return finish(bin);
            }
        }
    }

    std::shared_ptr<LiteralTree> literal() {
        auto lit = make<LiteralTree>();
        // This is the text of the current token, so the value has to be taken before the cursor
        // moves on below.
        std::string_view t = cursor_.text();
        switch (kind()) {
            case K::TRUE: lit->value = ConstValue::ofBool(true); break;
            case K::FALSE: lit->value = ConstValue::ofBool(false); break;
            case K::INT_LITERAL:
            case K::HEX_INT_LITERAL:
            case K::OCT_INT_LITERAL: lit->value = ConstValue::ofInt(intLiteralValue(kind(), t)); break;
            case K::LONG_LITERAL:
            case K::HEX_LONG_LITERAL:
            case K::OCT_LONG_LITERAL: lit->value = ConstValue::ofLong(longLiteralValue(kind(), t)); break;
            case K::FLOAT_LITERAL: lit->value = ConstValue::ofFloat(floatLiteralValue(t)); break;
            case K::DOUBLE_LITERAL: lit->value = ConstValue::ofDouble(doubleLiteralValue(t)); break;
            case K::CHAR_LITERAL: {
                CharLiteral c = charLiteralValue(t);
                // The value is set even when the literal is invalid, so the tree is complete and
                // only the report tells.
                if (!c.valid) reportToken("parse.expr.literal.char.invalid");
                lit->value = ConstValue::ofChar(c.value);
                break;
            }
            case K::STRING_LITERAL: lit->value = ConstValue::ofText(stringLiteralValue(t)); break;
            case K::LONG_STRING_LITERAL:
                lit->value = ConstValue::ofText(longStringLiteralValue(t));
                // Both string kinds give a text value; the flag keeps the difference, as a long
                // string has no escapes to decode.
                lit->longString = true;
                break;
            default: break;
        }
        lit->end = tok().end;
        advanceLines();
        return lit;
    }

    // Reads an operand without the operators behind it, which expression() adds. Null means that
    // the token here ends an expression, or that "()" was empty.
    ExprPtr primary() {
        skipTrivia();
        switch (kind()) {
            case K::TRUE:
            case K::FALSE:
            case K::INT_LITERAL:
            case K::LONG_LITERAL:
            case K::HEX_INT_LITERAL:
            case K::HEX_LONG_LITERAL:
            case K::OCT_INT_LITERAL:
            case K::OCT_LONG_LITERAL:
            case K::FLOAT_LITERAL:
            case K::DOUBLE_LITERAL:
            case K::CHAR_LITERAL:
            case K::STRING_LITERAL:
            case K::LONG_STRING_LITERAL: return literal();
            case K::IDENTIFIER:
            case K::NULL_:
            case K::THIS:
            case K::SUPER: {
                // The words for null, this and super get no tree kinds of their own: they become
                // identifiers whose interned names tell them apart.
                NamePtr name = kind() == K::NULL_   ? names_->nullName
                               : kind() == K::THIS  ? names_->thisName
                               : kind() == K::SUPER ? names_->superName
                                                    : names_->intern(cursor_.text());
                auto id = identifier(name, tok().start, tok().end);
                advanceLines();
                return id;
            }
            case K::PLUS:
            case K::MINUS: {
                auto u = make<UnaryTree>();
                u->op = int32_t(kind());
                next();
                // Bound 90 lets the sign take member access, calls and indexing but nothing
                // weaker: -a.b negates a.b, and -a * b is (-a) * b. A cast, itself at 90, applies
                // to the negated value.
                u->operand = expression(90);
                return finish(u);
            }
            case K::LPAREN: {
                Position start = tok().start;
                advanceLines();
                // An empty pair is consumed and still answers null, so a null from here does not
                // mean that the cursor stayed put.
                if (kind() == K::RPAREN) {
                    advanceBlanks();
                    return nullptr;
                }
                ExprPtr e = expression(0);
                ExprPtr result;
                // One expression in parentheses gives a ParensTree, a comma-separated list a
                // MultiExprTree, whose members may be null.
                if (kind() == K::COMMA) {
                    auto multi = make<MultiExprTree>(start);
                    multi->expressions.push_back(e);
                    while (kind() == K::COMMA) {
                        advanceLines();
                        multi->expressions.push_back(expression(0));
                    }
                    result = multi;
                } else {
                    auto parens = make<ParensTree>(start);
                    parens->expression = e;
                    result = parens;
                }
                expect(K::RPAREN, "parse.expected.rparen");
                return finish(result);
            }
            case K::LBRACE: {
                auto arr = make<NewArrayTree>();
                advanceLines();
                // Elements can be null. The first is stored unchecked; a later one that is missing
                // is stored too, with a report unless allowEmpty_ is set.
                arr->elements.push_back(expression(0));
                while (kind() == K::COMMA) {
                    advanceBlanks();
                    ExprPtr e = expression(0);
                    if (!e && !allowEmpty_) {
                        Position s = tok().start;
                        // The mark is one column wide, just before the current token: at column 5
                        // it covers 4 to 5. The subtraction is guarded because a token can stand
                        // at 0.
                        Position before{s.line, s.column ? s.column - 1 : 0, s.index ? s.index - 1 : 0};
                        report({before, s}, "parse.expr.array.element.null");
                    }
                    arr->elements.push_back(e);
                }
                expect(K::RBRACE, "parse.expected.rbrace");
                finish(arr);
                if (kind() == K::NEWLINE) next();
                return arr;
            }
            case K::NEW: {
                auto nc = make<NewClassTree>();
                advanceLines();
                nc->classType = type();
                // The parentheses may be left out, and nothing may stand between them. Brackets
                // after the name were already read by type(), so an array size ends up in its
                // ArrayTypeTree.
                if (kind() == K::LPAREN) {
                    advanceBlanks();
                    expect(K::RPAREN, "parse.expected.rparen");
                }
                return finish(nc);
            }
            case K::AWAIT: {
                auto aw = make<AwaitTree>();
                next();
                // With bound 90 awaiting f(x) + 1 waits for f(x) alone; expression() then adds the
                // sum around the await.
                aw->expression = expression(90);
                finish(aw);
                if (kind() == K::NEWLINE) next();
                return aw;
            }
            case K::SUBSCRIBE_EVENT: {
                auto sub = make<SubscribeEventTree>();
                advanceLines();
                // "()" gives an empty list of names; otherwise the names follow directly,
                // separated by commas.
                if (kind() == K::LPAREN) {
                    advanceBlanks();
                    expect(K::RPAREN, "parse.expected.rparen");
                } else {
                    while (kind() == K::IDENTIFIER) {
                        sub->names.push_back(takeIdentifier());
                        if (kind() != K::COMMA) break;
                        advanceBlanks();
                    }
                }
                finish(sub);
                if (kind() == K::NEWLINE) next();
                return sub;
            }
            case K::BREAK:
            case K::CONTINUE: {
                ExprPtr t;
                if (kind() == K::BREAK) t = make<BreakTree>();
                else t = make<ContinueTree>();
                t->end = tok().end;
                advanceLines();
                return t;
            }
            case K::RETURN: {
                auto r = make<ReturnTree>();
                // The keyword's end holds for a bare return; a value moves the end further. The
                // value may begin on a later line, so a return stays bare only when the next token
                // after the line breaks starts no expression.
                r->end = tok().end;
                advanceLines();
                r->expression = expression(0);
                if (r->expression) r->end = r->expression->end;
                return r;
            }
            default:
                // A token that ends an expression is left alone and gives a quiet null, so each
                // caller can report in its own words. Anything else is skipped into an erroneous
                // tree.
                if (endsExpression(kind()) || kind() == K::END_OF_INPUT) return nullptr;
                return recover("parse.expr.err", STOP_ASSIGN | STOP_KEYWORDS);
        }
    }

    // Reads a dotted name and then any array or template parts. Null, with no report, means a
    // token that may follow a missing type; other tokens are recovered from. Line breaks before
    // the type are skipped.
    ExprPtr type() {
        skipLines();
        if (kind() != K::IDENTIFIER)
            return inTokenSet(kind(), ENDS_TYPE) ? nullptr : recover("parse.expr.err", STOP_ASSIGN | STOP_KEYWORDS);
        ExprPtr t = qualifiedName();
        int links = 0;
        while (kind() == K::LBRACK || kind() == K::LT) {
            if (tooDeep(++links)) {
                overflow();
                break;
            }
            Depth depth(*this);
            if (kind() == K::LBRACK) {
                // Each suffix wraps what came before: T[2][3] becomes an array of size 3 whose
                // elements are T arrays of size 2. Without a number the size stays null.
                auto at = make<ArrayTypeTree>(t->start);
                at->elementType = t;
                advanceBlanks();
                if (kind() != K::RBRACK) at->size = expression(0);
                expect(K::RBRACK, "parse.expected.rbrack");
                t = finish(at);
            } else {
                auto tt = make<TemplateTypeTree>(t->start);
                tt->baseType = t;
                advanceBlanks();
                while (true) {
                    // The arguments are types themselves, so nested templates recurse, and a
                    // missing argument is stored as null.
                    tt->arguments.push_back(type());
                    if (kind() != K::COMMA) break;
                    advanceBlanks();
                }
                expect(K::GT, "parse.expected.gt");
                t = finish(tt);
            }
        }
        return t;
    }

    // ---- embedded code ------------------------------------------------------------------------------

    std::shared_ptr<CodeStatementTree> code() {
        // Reads either the rest of one line or, for AT_CODE, all lines up to AT_END, with an
        // optional tag in parentheses. Each line becomes a segment.
        auto cs = make<CodeStatementTree>();
        bool multi = kind() == K::AT_CODE;
        cs->multiLine = multi ? 1 : 0;
        advanceBlanks();
        if (multi) {
            if (kind() == K::LPAREN) {
                advanceBlanks();
                if (kind() == K::IDENTIFIER) cs->tag = takeIdentifier();
                else reportToken("parse.code.tag.invalid");
                expect(K::RPAREN, "parse.expected.rparen");
            }
            skipLines();
        }
        K terminator = multi ? K::AT_END : K::NEWLINE;
        // The first code token sets the column from which the indents of all lines are measured.
        Position first = tok().start;
        while (kind() != terminator && kind() != K::END_OF_INPUT) {
            size_t before = offset();
            if (auto seg = codeLine(first, terminator)) cs->segments.push_back(seg);
            // Passes the line break, further empty lines and the blanks leading into the next
            // line. Empty lines therefore leave no segment, and indentation survives only as the
            // segment's indent.
            if (kind() == K::NEWLINE) advanceLines();
            if (offset() == before && kind() != terminator) next();
            if (!multi) break;
        }
        if (multi) expect(K::AT_END, "parse.expected.at-end");
        finish(cs);
        // Checked after reading, so the cursor is behind the code and the report covers all of it.
        if (!options_->embeddedCodeAllowed) report(toCurrent(cs->start), "parse.code.unsupported");
        return cs;
    }

    // One line of embedded code, up to (not including) its line break or the terminator.
    std::shared_ptr<CodeSegmentTree> codeLine(const Position& first, K terminator) {
        if (kind() == K::NEWLINE || kind() == terminator || kind() == K::END_OF_INPUT) return nullptr;
        auto seg = make<CodeSegmentTree>();
        // Columns relative to the first line: with that at column 4, a line at 8 gets indent 4,
        // and one at 2 gets 0 instead of a negative number.
        seg->indent = std::max<int32_t>(0, int32_t(tok().start.column) - int32_t(first.column));
        std::shared_ptr<CodeTextTree> text;
        // Closes the text collected so far. It has to run before a reference is added and again at
        // the end of the line, or the parts would be out of order or lost.
        auto flush = [&] {
            if (text && !text->text.empty()) seg->parts.push_back(text);
            text = nullptr;
        };
        while (kind() != K::NEWLINE && kind() != terminator && kind() != K::END_OF_INPUT) {
            if (kind() == K::HASH) {
                flush();
                // If no reference can be made, the "#" is dropped and the loop goes on with the
                // token behind it.
                if (auto ref = codeReference()) seg->parts.push_back(ref);
                continue;
            }
            if (!text) text = make<CodeTextTree>();
            // Blanks are text here as well, so tokens are taken with next() alone: "x = #a + 1"
            // gives the text "x = ", the reference a and the text " + 1".
            text->text += cursor_.text();
            text->end = tok().end;
            next();
        }
        flush();
        // The segment covers its parts: a line comment at the end of the line is code text too, though the
        // end of the last token (prevEnd_) passes over comments.
        seg->end = prevEnd_;
        const auto later = [](const Position& a, const Position& b) {
            return a.line > b.line || (a.line == b.line && a.column > b.column);
        };
        for (const auto& part : seg->parts)
            if (later(part->end, seg->end)) seg->end = part->end;
        // Keeps the range from turning inside out when no part moved the end past the start.
        if (later(seg->start, seg->end)) seg->end = seg->start;
        return seg;
    }

    // refKind records the form: 0 for #this, 1 for a plain name, 2 for cls, 3 for mem, 4 for ncls,
    // 5 for expr and 6 for sys; the older forms map to the same numbers. The target can be null
    // after an error.
    ExprPtr codeReference() {
        auto ref = make<CodeRefTree>();
        Position hash = tok().start;
        next();
        skipBlanks();
        if (kind() == K::IDENTIFIER) {
            std::string word = text();
            auto id = identifier(names_->intern(word), tok().start, tok().end);
            // Only the word itself is taken, since blanks behind a reference belong to the code
            // text.
            next();
            if (word == "this") {
                ref->refKind = 0;
                ref->target = id;
            } else if (word == "cls" || word == "ncls" || word == "mem" || word == "expr" || word == "sys") {
                ref->refKind = word == "cls" ? 2 : word == "ncls" ? 4 : word == "mem" ? 3 : word == "expr" ? 5 : 6;
                // The five words are reserved after "#": without a "<" they are reported and do
                // not fall back to a plain name.
                if (kind() != K::LT) {
                    reportToken("parse.code.ref.expr.invalid", {word});
                } else {
                    next();
                    skipBlanks();
                    ExprPtr content;
                    // The form decides how the brackets are read: a type for cls and ncls, a
                    // single identifier for sys, an expression for mem and expr.
                    if (ref->refKind == 2 || ref->refKind == 4) {
                        content = type();
                    } else if (ref->refKind == 6) {
                        if (kind() == K::IDENTIFIER) {
                            content = identifier(names_->intern(cursor_.text()), tok().start, tok().end);
                            advanceBlanks();
                        } else if (kind() != K::GT) {
                            content = recover("parse.expr.err", STOP_PARENS);
                        }
                    } else {
                        content = referenceExpression();
                    }
                    if (!content) reportToken("parse.ref.target.err");
                    ref->target = content;
                    if (kind() == K::GT) next();
                    else reportToken("parse.expected.gt");
                }
            } else {
                ref->refKind = 1;
                ref->target = id;
            }
            return finish(ref);
        }
        if (kind() == K::LT) {  // deprecated #<类名>, #<类名.成员名>, #<@类名>
            next();
            skipBlanks();
            bool nclass = kind() == K::AT;
            if (nclass) next();
            ExprPtr content = referenceExpression();
            // Ends before the ">", as that has not been taken yet when the warning is given.
            Range whole{hash, tok().start};
            if (!content) {
                reportToken("parse.ref.target.err");
            } else if (nclass) {
                ref->refKind = 4;
                // Without a word in front, the contents decide the kind: "@" gives 4, a member
                // access 3, anything else 2.
                report(whole, "parse.code.ref-nclass.format.deprecated", {}, kWarning);
            } else if (content->getKind() == TreeKind::FIELD_ACCESS) {
                ref->refKind = 3;
                report(whole, "parse.code.ref-member.format.deprecated", {}, kWarning);
            } else {
                ref->refKind = 2;
                report(whole, "parse.code.ref-class.format.deprecated", {}, kWarning);
            }
            ref->target = content;
            if (kind() == K::GT) next();
            else reportToken("parse.expected.gt");
            return finish(ref);
        }
        if (kind() == K::LBRACK) {  // deprecated #[key]
            next();
            skipBlanks();
            ref->refKind = 6;
            if (kind() == K::IDENTIFIER) {
                ref->target = identifier(names_->intern(cursor_.text()), tok().start, tok().end);
                advanceBlanks();
            } else {
                reportToken("parse.ref.target.err");
            }
            report({hash, tok().start}, "parse.code.ref-compiler.format.deprecated", {}, kWarning);
            if (kind() == K::RBRACK) next();
            else reportToken("parse.expected.rbrack");
            return finish(ref);
        }
        // "#" before anything else: reported; that token stays and is read as text.
        report({hash, tok().start}, "parse.ref.target.err");
        return nullptr;
    }

    // The contents of "<…>" in a reference: calls, indexing and member access only, so ">" ends it.
    ExprPtr referenceExpression() {
        // Tested before calling expression(), which skips line breaks first and would read on into
        // the next line of code.
        if (kind() == K::GT || kind() == K::NEWLINE || kind() == K::END_OF_INPUT) return nullptr;
        return expression(90);
    }

    // ---- layout entities ------------------------------------------------------------------------------

    std::shared_ptr<KVLEntity> layoutEntity() {
        // Text with nothing but blanks and comments answers null without a report.
        skipTrivia();
        if (kind() == K::END_OF_INPUT) return nullptr;
        return entity();
    }

    // "{" class [","] item {"," item} [","] "}", where an item is a child entity or a property; line
    // breaks and comments between tokens do not count.
    std::shared_ptr<KVLEntity> entity() {
        Depth depth(*this);
        auto e = std::make_shared<KVLEntity>();
        e->range.start = tok().start;
        // The rest of the line has been skipped and reported; the parent leaves the null child
        // out.
        if (tooDeep()) {
            overflow();
            return nullptr;
        }
        if (kind() == K::LBRACE) next();
        else reportToken("parse.expected.lbrace");
        skipTrivia();
        if (kind() == K::IDENTIFIER) {
            auto cls = std::make_shared<KVLClass>();
            Position start = tok().start;
            // qualifiedName never answers null, which the dereference depends on.
            cls->className = names_->intern(dottedName(*qualifiedName()));
            cls->range = {start, prevEnd_};
            e->entityClass = cls;
        } else {
            reportToken("parse.class.expected.name");
        }
        skipTrivia();
        if (kind() == K::COMMA) next();
        // {A, x = 1, {B},} gives class A, the property x and one child B. The test for "}" after
        // each comma is what permits the trailing one. An item without a comma behind it ends the
        // list, and the check for "}" follows.
        while (true) {
            skipTrivia();
            if (kind() == K::RBRACE || kind() == K::END_OF_INPUT) break;
            if (kind() == K::LBRACE) {
                if (auto child = entity()) e->children.push_back(std::move(child));
            } else {
                property(*e);
            }
            skipTrivia();
            if (kind() != K::COMMA) break;
            next();
        }
        if (kind() == K::RBRACE) next();
        else reportToken("parse.expected.rbrace");
        e->range.end = prevEnd_;
        return e;
    }

    // The text of a (possibly dotted) name read by qualifiedName.
    static std::string dottedName(const ExpressionTree& name) {
        // Only for trees built by qualifiedName: whatever is not a member access is cast to an
        // identifier without a check.
        if (name.getKind() == TreeKind::FIELD_ACCESS) {
            const auto& access = static_cast<const FieldAccessTree&>(name);
            return dottedName(*access.target) + "." + access.member->name->getString();
        }
        return static_cast<const IdentifierTree&>(name).name->getString();
    }

    // ["@"] name "=" constant. A bare name is reported and still kept, without a value; so is a name
    // whose value is missing or not a constant.
    void property(KVLEntity& e) {
        Position start = tok().start;
        bool isAt = kind() == K::AT;
        if (isAt) {
            next();
            skipTrivia();
        }
        // The name stops before "=": the value is read here, so a missing one is reported once.
        ExprPtr left = expression(10);
        // The token is reported but not taken. The entity then finds no comma and ends its list
        // here.
        if (!left) {
            reportToken("parse.unexpected", {text()});
            return;
        }
        if (left->getKind() == TreeKind::ERRONEOUS) return;  // reported where it was read
        // Only a plain identifier can name a property. For a.b = 1 the value is still read, so
        // that the cursor gets past it, but no property is made.
        auto name = left->getKind() == TreeKind::IDENTIFIER ? std::static_pointer_cast<IdentifierTree>(left) : nullptr;
        bool assigned = kind() == K::ASSIGN;
        if (!assigned || !name) report(left->range(), "parse.kvl.property.invalid");
        std::shared_ptr<KVLPropertyValue> value;
        if (assigned) {
            // Saved before moving on, so that a missing value can be marked at the "=" itself.
            Range assign = tokenRange();
            next();
            skipTrivia();
            // Taken before the expression is read, because constantOf needs it to tell an ordinary
            // string from a long one.
            K first = kind();
            ExprPtr right = expression(10);
            if (!right) report(assign, "parse.kvl.property.value.missed");
            else if (auto constant = constantOf(*right, first)) value = std::move(constant);
            else if (right->getKind() != TreeKind::ERRONEOUS)
                report(right->range(), "parse.kvl.property.value.invalid");
        }
        if (!name) return;
        auto prop = std::make_shared<KVLProperty>();
        prop->range = {start, prevEnd_};
        prop->isAt = isAt;
        prop->propName = std::make_shared<KVLPropertyName>();
        prop->propName->name = name->name;
        prop->propName->range = name->range();
        prop->propValue = std::move(value);
        // The property with this name gets its own slot and is absent from properties, so code
        // that walks the list must look at nameProp too.
        if (name->name == names_->nameWord) e.nameProp = std::move(prop);
        else e.properties.push_back(std::move(prop));
    }

    // A literal, or "-" before a number literal; null for anything else. `first` is the kind of the
    // expression's first token.
    std::shared_ptr<KVLPropertyValue> constantOf(const ExpressionTree& value, K first) {
        auto out = std::make_shared<KVLPropertyValue>();
        out->range = value.range();
        if (value.getKind() == TreeKind::LITERAL) {
            out->value = static_cast<const LiteralTree&>(value).value;
            // Layout values hold the text itself; a long string has no escapes.
            if (first == K::STRING_LITERAL) out->value.text = decodeStringEscapes(out->value.text);
            return out;
        }
        // A negative number arrives as a minus applied to a literal. -5 is folded into one value
        // here; +5, -(5) and -a are not constants in this sense.
        if (value.getKind() != TreeKind::UNARY) return nullptr;
        const auto& unary = static_cast<const UnaryTree&>(value);
        if (K(unary.op) != K::MINUS || !unary.operand || unary.operand->getKind() != TreeKind::LITERAL) return nullptr;
        ConstValue v = negatedNumber(static_cast<const LiteralTree&>(*unary.operand).value);
        // No value means the literal could not be negated as a number, for example a string.
        if (v.isNone()) return nullptr;
        out->value = std::move(v);
        return out;
    }

    // ---- state ----------------------------------------------------------------------------------------

    std::shared_ptr<NameTable> names_;
    std::shared_ptr<Options> options_;
    std::shared_ptr<Messages> messages_;
    std::shared_ptr<AnnotationManager> annotations_;  // none in a context without one
    SourcePtr source_;
    // Affects only missing array elements after a comma: it silences their report.
    bool allowEmpty_;
    // Built from options_, so it must stay declared after it; members are initialized in the order
    // of declaration.
    TokenCursor cursor_;
    SourceId sourceId_ = kNoSource;
    Uri uri_;
    // Where the last token that is neither blank nor comment ended; finish() and several ranges
    // take their end from it.
    Position prevEnd_;
    // The comment and annotations read but not yet claimed; attach() moves them into the next
    // declaration.
    std::shared_ptr<Comment> pendingComment_;
    std::vector<std::shared_ptr<AnnotationTree>> pendingAnnotations_;
    std::shared_ptr<CompilationUnitTree> unit_;
    // Levels currently open, raised and lowered only through Depth.
    int depth_ = 0;
    // Silences report() and reportErroneous() after a nesting overflow. The loops over
    // declarations, members and statements switch it off again for each new item.
    bool overflowing_ = false;
};

SourceParser::SourceParser(const ContextPtr& context, SourcePtr source, bool allowEmptyElements)
    : impl_(std::make_unique<Impl>(context, std::move(source), allowEmptyElements)) {}
// Parses the given text instead of the source's content, with positions counted from start, so a
// fragment can report where it stands in its file. Missing array elements are reported.
SourceParser::SourceParser(const ContextPtr& context, SourcePtr source, std::string text, const Position& start)
    : impl_(std::make_unique<Impl>(context, std::move(source), false, std::move(text), start)) {}
// Defined here because Impl is complete only in this file, and unique_ptr needs the full type to
// delete it.
SourceParser::~SourceParser() = default;

// The entry points share one cursor: a second call goes on where the first stopped and does not
// start over.
std::shared_ptr<CompilationUnitTree> SourceParser::parseCompilationUnit() { return impl_->compilationUnit(); }
StmtPtr SourceParser::parseStatement() { return impl_->statement(); }
ExprPtr SourceParser::parseExpression() { return impl_->expression(0); }
ExprPtr SourceParser::parseType() { return impl_->type(); }
std::shared_ptr<CodeStatementTree> SourceParser::parseCode() {
    // code() takes its first token unchecked, so the kind is tested here. Leading blanks are not
    // skipped: the text must begin with the code token itself.
    if (impl_->kind() != K::CODE && impl_->kind() != K::AT_CODE) return nullptr;
    return impl_->code();
}
std::shared_ptr<KVLEntity> SourceParser::parseKVLEntity() { return impl_->layoutEntity(); }
std::shared_ptr<AnnotatedTree> SourceParser::parseClassMember() { return impl_->classMember(); }

}  // namespace voxc
