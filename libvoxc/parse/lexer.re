// The token rules of 岚枢. re2c turns them into a DFA at build time: the longest match wins, and on
// equal length the rule written first wins, so the order below is the rules' priority.
#include "parse/lexer.h"

#include <cstring>

namespace voxc {
namespace {

using Byte = unsigned char;

/*!include:re2c "identifier_chars.re" */

// The rest of a string or character literal whose closing quote is missing on its line: it runs to
// the line break (which is not part of it) or to the end of the text.
const Byte* quotedRest(const Byte* p, const Byte* limit, Byte quote) {
  while (p < limit) {
    if (*p == quote) return p + 1;
    if (*p == '\n' || *p == '\r') return p;
    p += (*p == '\\' && p + 1 < limit) ? 2 : 1;
  }
  return p;
}

// The rest of a long string without its closing brackets: it runs to "]]" or to the end of the text.
const Byte* longStringRest(const Byte* p, const Byte* limit) {
  while (p < limit) {
    if (p + 1 < limit && p[0] == ']' && p[1] == ']') return p + 2;
    p += (p + 1 < limit && p[0] == '\\' && p[1] == ']') ? 2 : 1;
  }
  return p;
}

// The rest of a block comment opened by "/*" that has no "*/": the end of the text.
const Byte* blockCommentRest(const Byte* p, const Byte* limit) {
  const void* star = p;
  while (p < limit) {
    star = std::memchr(p, '*', limit - p);
    if (!star) return limit;
    const Byte* s = static_cast<const Byte*>(star);
    if (s + 1 < limit && s[1] == '/') return s + 2;
    p = s + 1;
  }
  return limit;
}

TokenKind scan(const Byte*& YYCURSOR, const Byte* YYLIMIT) {
  const Byte* YYMARKER = YYCURSOR;
  const Byte* start = YYCURSOR;
  (void)start;
  /*!re2c
    re2c:define:YYCTYPE = Byte;
    re2c:yyfill:enable = 0;
    re2c:eof = 0;
    re2c:api:style = free-form;

    digits = [0-9]+;
    exponent = [Ee] [\x2b\x2d]? [0-9]+;
    mantissa = [0-9]+ "." [0-9]* | "." [0-9]+ | [0-9]+;
    fraction = [0-9]+ "." [0-9]* | "." [0-9]+;

    "包名"     { return TokenKind::PACKAGE; }
    "类"       { return TokenKind::CLASS; }
    "继承"     { return TokenKind::EXTENDS; }
    "变量"     { return TokenKind::VAR; }
    "常量"     { return TokenKind::CONST; }
    "为"       { return TokenKind::AS; }
    "本对象"   { return TokenKind::THIS; }
    "父对象"   { return TokenKind::SUPER; }
    "属于"     { return TokenKind::INSTANCEOF; }
    "创建"     { return TokenKind::NEW; }
    "返回"     { return TokenKind::RETURN; }
    "结束"     { return TokenKind::END; }
    "属性"     { return TokenKind::PROPERTY; }
    "事件"     { return TokenKind::EVENT; }
    "定义事件" { return TokenKind::DEFINE_EVENT; }
    "订阅事件" { return TokenKind::SUBSCRIBE_EVENT; }
    "方法"     { return TokenKind::METHOD; }
    "属性读"   { return TokenKind::GETTER; }
    "属性写"   { return TokenKind::SETTER; }
    "假如"     { return TokenKind::SWITCH; }
    "是"       { return TokenKind::CASE; }
    "如果"     { return TokenKind::IF; }
    "则"       { return TokenKind::THEN; }
    "否则"     { return TokenKind::ELSE; }
    "且"       { return TokenKind::AND; }
    "或"       { return TokenKind::OR; }
    "循环"     { return TokenKind::LOOP; }
    "退出循环" { return TokenKind::BREAK; }
    "跳过循环" { return TokenKind::CONTINUE; }
    "等待"     { return TokenKind::AWAIT; }
    "真"       { return TokenKind::TRUE; }
    "假"       { return TokenKind::FALSE; }
    "空"       { return TokenKind::NULL_; }
    "code"     { return TokenKind::CODE; }
    "@code"    { return TokenKind::AT_CODE; }
    "@end"     { return TokenKind::AT_END; }

    "("   { return TokenKind::LPAREN; }
    ")"   { return TokenKind::RPAREN; }
    "{"   { return TokenKind::LBRACE; }
    "}"   { return TokenKind::RBRACE; }
    "["   { return TokenKind::LBRACK; }
    "]"   { return TokenKind::RBRACK; }
    ";"   { return TokenKind::SEMI; }
    ","   { return TokenKind::COMMA; }
    "，"  { return TokenKind::COMMA; }
    "."   { return TokenKind::DOT; }
    "..." { return TokenKind::ELLIPSIS; }
    "@"   { return TokenKind::AT; }
    "="   { return TokenKind::ASSIGN; }
    ">"   { return TokenKind::GT; }
    "<"   { return TokenKind::LT; }
    "?"   { return TokenKind::QUESTION; }
    "？"  { return TokenKind::QUESTION; }
    ":"   { return TokenKind::COLON; }
    "："  { return TokenKind::COLON; }
    "=="  { return TokenKind::EQEQ; }
    "<="  { return TokenKind::LE; }
    ">="  { return TokenKind::GE; }
    "!="  { return TokenKind::NE; }
    "&&"  { return TokenKind::AND; }
    "||"  { return TokenKind::OR; }
    "+"   { return TokenKind::PLUS; }
    "-"   { return TokenKind::MINUS; }
    "*"   { return TokenKind::STAR; }
    "/"   { return TokenKind::SLASH; }
    "&"   { return TokenKind::AMP; }
    "|"   { return TokenKind::BAR; }
    "^"   { return TokenKind::CARET; }
    "%"   { return TokenKind::PERCENT; }
    "->"  { return TokenKind::ARROW; }
    "<=>" { return TokenKind::SPACESHIP; }
    "#"   { return TokenKind::HASH; }

    identifier_start identifier_part* { return TokenKind::IDENTIFIER; }

    [\x09\x0c\x20]      { return TokenKind::WHITESPACE; }
    "\r" | "\n" | "\r\n" { return TokenKind::NEWLINE; }

    ["] ([^"\\\n\r] | "\\" [^])* ["] { return TokenKind::STRING_LITERAL; }
    ["] { YYCURSOR = quotedRest(YYCURSOR, YYLIMIT, '"'); return TokenKind::STRING_LITERAL; }

    "[" "="* "[" ([^\]] | "\\" [\n\r] | "\\]")* "]" "="* "]" { return TokenKind::LONG_STRING_LITERAL; }
    "[" "="* "[" { YYCURSOR = longStringRest(YYCURSOR, YYLIMIT); return TokenKind::LONG_STRING_LITERAL; }

    ['] ("\\" [^] | [^'\\\n\r])* ['] { return TokenKind::CHAR_LITERAL; }
    ['] { YYCURSOR = quotedRest(YYCURSOR, YYLIMIT, '\''); return TokenKind::CHAR_LITERAL; }

    "//" [^\n\r]* { return TokenKind::LINE_COMMENT; }

    "/*" ([^*] | "*"+ [^*/])* "*"+ "/" { return TokenKind::BLOCK_COMMENT; }
    "/*" { YYCURSOR = blockCommentRest(YYCURSOR, YYLIMIT); return TokenKind::BLOCK_COMMENT; }

    "-2147483648"                                  { return TokenKind::INT_LITERAL; }
    "0" | [1-9] [0-9]*                             { return TokenKind::INT_LITERAL; }
    ("0" | [1-9] [0-9]*) [Ll]                      { return TokenKind::LONG_LITERAL; }
    "0" [Xx] "0"* [0-9A-Fa-f]{1,8}                 { return TokenKind::HEX_INT_LITERAL; }
    "0" [Xx] "0"* [0-9A-Fa-f]{1,16} [Ll]           { return TokenKind::HEX_LONG_LITERAL; }
    "0"+ [1-3]? [0-7]{1,15}                        { return TokenKind::OCT_INT_LITERAL; }
    "0"+ "1"? [0-7]{1,21} [Ll]                     { return TokenKind::OCT_LONG_LITERAL; }
    mantissa exponent? [Ff]                        { return TokenKind::FLOAT_LITERAL; }
    // Without a suffix a double needs a point or an exponent: a run of digits is an integer, and
    // "08" is the integer 0 followed by the integer 8.
    fraction exponent? | digits exponent           { return TokenKind::DOUBLE_LITERAL; }
    mantissa exponent? [Dd]                        { return TokenKind::DOUBLE_LITERAL; }

    [\x00-\xff] [\x80-\xbf]* { return TokenKind::STRAY_CHAR; }

    $ { return TokenKind::END_OF_INPUT; }
  */
}

}  // namespace

TokenKind Lexer::lex() {
  const auto* base = reinterpret_cast<const Byte*>(text_.c_str());
  const Byte* limit = base + text_.size();
  const Byte* cursor = base + end_;
  start_ = end_;
  if (cursor >= limit) return TokenKind::END_OF_INPUT;
  TokenKind kind = scan(cursor, limit);
  end_ = static_cast<size_t>(cursor - base);
  if (kind == TokenKind::END_OF_INPUT) end_ = start_ = text_.size();
  return kind;
}

}  // namespace voxc
