#include "analysis/formula.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/builtin_texts.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The parser's text and, for each of its bytes and for its end, the index of the user's
// character it came from: the parser counts bytes of its own text, the user counts characters
// of theirs, and an alias may differ in length from its identifier.
struct tTranslation {
    std::string text;
    std::vector<int> origin;

    void Add(const QByteArray& bytes, int from, int length) {
        for (int k = 0; k < bytes.size(); ++k) {
            text += bytes[k];
            origin.push_back(from + std::min(k, length - 1));
        }
    }
    int UserPosition(int parserPosition, int userLength) const {
        if (parserPosition < 0 || size_t(parserPosition) >= origin.size()) return userLength;
        return origin[size_t(parserPosition)];
    }
};

QString IdOfAlias(const QString& word, const std::vector<tFormulaName>& names) {
    for (const tFormulaName& name : names)
        if (name.id == word) return QString();
    for (const tFormulaName& name : names)
        if (name.aliases.contains(word)) return name.id;
    return QString();
}

tTranslation Translate(const QString& text, const std::vector<tFormulaName>& names) {
    tTranslation out;
    int i = 0;
    while (i < text.size()) {
        int j = i + 1;
        if (IsWordChar(text[i])) {
            while (j < text.size() && IsWordChar(text[j])) ++j;
        } else if (text[i].isHighSurrogate() && j < text.size()) {
            ++j;
        }
        const QString piece = text.mid(i, j - i);
        const QString id = text[i].isDigit() ? QString() : IdOfAlias(piece, names);
        out.Add((id.isEmpty() ? piece : id).toUtf8(), i, j - i);
        i = j;
    }
    out.origin.push_back(int(text.size()));
    return out;
}

// What the user wrote at a position: the whole word there, or the one character.
QString TokenAt(const QString& text, int position) {
    if (position >= text.size()) return QString();
    int end = position + 1;
    if (IsWordChar(text[position]))
        while (end < text.size() && IsWordChar(text[end])) ++end;
    return text.mid(position, end - position);
}

QString Reason(const char* name, const QString& argument = QString()) {
    const QString text = LangConst(QString::fromLatin1(name));
    return text.contains(QLatin1String("%1")) ? text.arg(argument) : text;
}

tFormulaError ParserError(const mu::Parser::exception_type& e, const QString& text,
                          const tTranslation& translation) {
    const int position = translation.UserPosition(e.GetPos(), int(text.size()));
    const QString token = TokenAt(text, position);
    switch (e.GetCode()) {
        case mu::ecUNASSIGNABLE_TOKEN:
            if (!token.isEmpty() && (token[0].isLetter() || token[0] == u'_'))
                return {position, Reason("LC_DERIVED_ERR_UNKNOWN_NAME", token)};
            return {position, Reason("LC_DERIVED_ERR_UNEXPECTED_TOKEN", token)};
        case mu::ecUNEXPECTED_EOF:
        case mu::ecMISSING_ELSE_CLAUSE:
            return {int(text.size()), Reason("LC_DERIVED_ERR_UNEXPECTED_END")};
        case mu::ecMISSING_PARENS:
            return {std::min(position, int(text.size())), Reason("LC_DERIVED_ERR_MISSING_PARENS")};
        case mu::ecTOO_MANY_PARAMS:
        case mu::ecTOO_FEW_PARAMS:
            return {position,
                    Reason("LC_DERIVED_ERR_ARGUMENTS", QString::fromStdString(e.GetToken()))};
        case mu::ecEMPTY_EXPRESSION:
            return {0, Reason("LC_DERIVED_ERR_EMPTY_FORMULA")};
        case mu::ecUNEXPECTED_OPERATOR:
        case mu::ecUNEXPECTED_ARG_SEP:
        case mu::ecUNEXPECTED_ARG:
        case mu::ecUNEXPECTED_VAL:
        case mu::ecUNEXPECTED_VAR:
        case mu::ecUNEXPECTED_PARENS:
        case mu::ecUNEXPECTED_FUN:
        case mu::ecUNEXPECTED_CONDITIONAL:
        case mu::ecMISPLACED_COLON:
        case mu::ecINVALID_CHARACTERS_FOUND:
            if (token.isEmpty()) return {position, Reason("LC_DERIVED_ERR_UNEXPECTED_END")};
            return {position, Reason("LC_DERIVED_ERR_UNEXPECTED_TOKEN", token)};
        case mu::ecUNEXPECTED_STR:
        case mu::ecSTRING_EXPECTED:
        case mu::ecVAL_EXPECTED:
        case mu::ecUNTERMINATED_STRING:
        case mu::ecOPRT_TYPE_CONFLICT:
        case mu::ecSTR_RESULT:
            return {position, Reason("LC_DERIVED_ERR_SYNTAX")};
        default:
            // Limits of the parser's own (a name of hundreds of letters): its message is all
            // there is to say.
            return {position, QString::fromStdString(e.GetMsg())};
    }
}

// The first character outside parentheses that matches `wanted`; -1 for none. `skipPaired`
// passes over "=" that is part of "==", "<=", ">=" or "!=".
int TopLevelChar(const QString& text, QChar wanted, bool skipPaired) {
    int depth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(') ++depth;
        if (c == u')') --depth;
        if (c != wanted || (!skipPaired && depth > 0)) continue;
        if (skipPaired) {
            const bool before = i > 0 && QStringLiteral("=<>!").contains(text[i - 1]);
            const bool after = i + 1 < text.size() && text[i + 1] == u'=';
            if (before || after) continue;
        }
        return i;
    }
    return -1;
}
}  // namespace

tFormula::tFormula() = default;
tFormula::~tFormula() = default;

std::optional<tFormulaError> tFormula::Compile(const QString& text,
                                               const std::vector<tFormulaName>& names) {
    compiled_ = false;
    used_.clear();
    if (text.trimmed().isEmpty()) return tFormulaError{0, Reason("LC_DERIVED_ERR_EMPTY_FORMULA")};
    const tTranslation translation = Translate(text, names);
    parser_ = std::make_unique<mu::Parser>();
    values_.assign(names.size(), 1.0);
    try {
        for (size_t s = 0; s < names.size(); ++s)
            parser_->DefineVar(names[s].id.toStdString(), &values_[s]);
        parser_->SetExpr(translation.text);
        parser_->Eval();
    } catch (const mu::Parser::exception_type& e) {
        return ParserError(e, text, translation);
    }
    if (parser_->GetNumResults() > 1) {
        const int comma = TopLevelChar(text, u',', false);
        return tFormulaError{comma < 0 ? int(text.size()) : comma,
                             Reason("LC_DERIVED_ERR_SEVERAL_RESULTS")};
    }
    // An assignment shows as a value that the evaluation changed.
    const auto sentinel = [](size_t s) { return 1.2345678901 + double(s); };
    for (size_t s = 0; s < values_.size(); ++s) values_[s] = sentinel(s);
    try {
        parser_->Eval();
    } catch (const mu::Parser::exception_type& e) {
        return ParserError(e, text, translation);
    }
    for (size_t s = 0; s < values_.size(); ++s) {
        if (values_[s] == sentinel(s)) continue;
        const int at = TopLevelChar(text, u'=', true);
        return tFormulaError{std::max(at, 0),
                             Reason("LC_DERIVED_ERR_UNEXPECTED_TOKEN", QStringLiteral("="))};
    }
    for (const auto& used : parser_->GetUsedVar())
        used_.push_back(int(used.second - values_.data()));
    std::sort(used_.begin(), used_.end());
    compiled_ = true;
    return std::nullopt;
}

double tFormula::Evaluate() {
    if (!compiled_) return kNaN;
    try {
        const double value = parser_->Eval();
        return std::isfinite(value) ? value : kNaN;
    } catch (const mu::Parser::exception_type&) {
        return kNaN;
    }
}

bool IsFormulaReservedName(const QString& name) {
    static const mu::Parser parser;
    const std::string key = name.toStdString();
    return parser.GetFunDef().count(key) > 0 || parser.GetConst().count(key) > 0;
}
