/*
 * Turns a token kind into its name as text by using the enum value as an index into a fixed table.
 * A value outside the table gives "?" instead of reading past its end.
 */
#include "parse/token_kind.h"

namespace voxc {

std::string_view tokenKindName(TokenKind kind) {
  // The entries must stand in the order of the enum, since position alone links them. With too few
  // entries the last names would be empty; with too many the array does not compile.
  static constexpr std::string_view names[kTokenKindCount] = {
      "PACKAGE", "CLASS", "EXTENDS", "VAR", "CONST", "AS", "THIS", "SUPER", "INSTANCEOF", "NEW", "RETURN",
      "END", "PROPERTY", "EVENT", "DEFINE_EVENT", "SUBSCRIBE_EVENT", "METHOD", "GETTER", "SETTER", "SWITCH",
      "CASE", "IF", "THEN", "ELSE", "AND", "OR", "LOOP", "BREAK", "CONTINUE", "AWAIT", "TRUE", "FALSE",
      "NULL", "CODE", "AT_CODE", "AT_END", "LPAREN", "RPAREN", "LBRACE", "RBRACE", "LBRACK", "RBRACK",
      "SEMI", "COMMA", "DOT", "ELLIPSIS", "AT", "ASSIGN", "GT", "LT", "QUESTION", "COLON", "EQEQ", "LE",
      "GE", "NE", "PLUS", "MINUS", "STAR", "SLASH", "AMP", "BAR", "CARET", "PERCENT", "ARROW", "SPACESHIP",
      "HASH", "CHAR_LITERAL", "INT_LITERAL", "LONG_LITERAL", "HEX_INT_LITERAL", "HEX_LONG_LITERAL",
      "OCT_INT_LITERAL", "OCT_LONG_LITERAL", "FLOAT_LITERAL", "DOUBLE_LITERAL", "STRING_LITERAL",
      "LONG_STRING_LITERAL", "LINE_COMMENT", "BLOCK_COMMENT", "WHITESPACE", "NEWLINE", "IDENTIFIER",
      "STRAY_CHAR", "END_OF_INPUT"};
  auto i = static_cast<int>(kind);
  return i >= 0 && i < kTokenKindCount ? names[i] : std::string_view("?");
}

}  // namespace voxc
