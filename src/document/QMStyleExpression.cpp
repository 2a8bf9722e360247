/*
 * Works out arithmetic text while reading it, in one pass and with no tree in between. evaluate()
 * hands the text to a Parser, whose methods call down from comparison through sum, product and
 * unary to primary, so the deeper the method, the tighter its operators bind. A call to a style's
 * own function runs a fresh Parser over its body, one level deeper but on the same step count. The
 * first error is kept, and parse() turns it into an empty result at the end. expand() cuts the
 * ${...} parts out of a text and passes each to evaluate().
 */
#include "document/QMStyleExpression.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The outermost text is level 0, so a sixteenth user function inside the others still runs and a
// seventeenth is refused.
constexpr int kMaxDepth = 16;
// Work one evaluation may do, user functions included, and how deep brackets may nest: a style
// file is anyone's, and one that asks for more is refused rather than run.
constexpr int kMaxSteps = 200000;
constexpr int kMaxNesting = 200;

// One object reads one text once, as position and error are never reset. It holds references, so
// the text and both maps must outlive it.
class Parser {
public:
    Parser(const QString& text, const QMStyleExpression::Variables& variables,
        const QMStyleExpression::Functions& functions, int depth, int& steps)
        : m_text(text)
        , m_variables(variables)
        , m_functions(functions)
        , m_depth(depth)
        , m_steps(steps)
    {
    }

    std::optional<double> parse(QString& error)
    {
        const double value = comparison();
        skipSpace();
        // Anything left after a complete expression is an error: "2 3" stops at the 3.
        if (m_error.isEmpty() && m_at < m_text.size())
            fail(QStringLiteral("unexpected \"%1\"").arg(m_text.mid(m_at, 10)));
        if (!m_error.isEmpty()) {
            error = m_error;
            return std::nullopt;
        }
        // Only the result of a whole text or function body is checked, so an infinity on the way
        // may vanish: 1/pow(10,400) gives 0, while pow(10,400) alone is refused.
        if (!std::isfinite(value)) {
            error = QStringLiteral("the value is not a finite number");
            return std::nullopt;
        }
        return value;
    }

private:
    void fail(const QString& why)
    {
        // Later errors often follow from the first, so the first one stands.
        if (m_error.isEmpty())
            m_error = why;
    }
    void skipSpace()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
    }
    bool take(QStringView token)
    {
        skipSpace();
        if (QStringView(m_text).mid(m_at).startsWith(token)) {
            m_at += token.size();
            return true;
        }
        return false;
    }

    double comparison()
    {
        double left = sum();
        for (;;) {
            // Two-character signs come first: were "<" tried before "<=", the "=" would be left
            // over and fail. Chains run from the left on 1 and 0, so 3 > 2 > 1 becomes 1 > 1,
            // which is 0.
            if (take(u"<="))
                left = left <= sum();
            else if (take(u">="))
                left = left >= sum();
            else if (take(u"=="))
                left = left == sum();
            else if (take(u"!="))
                left = left != sum();
            else if (take(u"<"))
                left = left < sum();
            else if (take(u">"))
                left = left > sum();
            else
                return left;
        }
    }
    double sum()
    {
        double left = product();
        for (;;) {
            if (take(u"+"))
                left += product();
            else if (take(u"-"))
                left -= product();
            else
                return left;
        }
    }
    double product()
    {
        double left = unary();
        for (;;) {
            if (take(u"*")) {
                left *= unary();
            } else if (take(u"/")) {
                const double right = unary();
                // An error inside the divisor can also leave 0 here; its own message then stands,
                // since fail() keeps the first.
                if (right == 0)
                    fail(QStringLiteral("division by zero"));
                left = right == 0 ? 0 : left / right;
            } else {
                return left;
            }
        }
    }
    double unary()
    {
        // Signs in a row: counted, so that a long run cannot exhaust the stack.
        int minus = 0;
        int signs = 0;
        for (;;) {
            if (take(u"-"))
                ++minus;
            else if (!take(u"+"))
                break;
            if (++signs > kMaxNesting) {
                fail(QStringLiteral("brackets nest too deeply"));
                return 0;
            }
        }
        const double value = primary();
        return minus % 2 ? -value : value;
    }
    double primary()
    {
        // Once wrong, nothing more is worked out.
        if (!m_error.isEmpty())
            return 0;
        // Each number, name, call or bracket costs one step, those in the bodies of user functions
        // included.
        if (++m_steps > kMaxSteps) {
            fail(QStringLiteral("the expression takes too much work"));
            return 0;
        }
        skipSpace();
        if (m_at >= m_text.size()) {
            fail(QStringLiteral("the expression ends too soon"));
            return 0;
        }
        if (take(u"(")) {
            // Every bracket puts five more methods on the stack, hence the limit; calls in name()
            // use the same counter.
            if (++m_nesting > kMaxNesting) {
                fail(QStringLiteral("brackets nest too deeply"));
                return 0;
            }
            const double value = comparison();
            --m_nesting;
            if (!take(u")"))
                fail(QStringLiteral("a \")\" is missing"));
            return value;
        }
        const QChar c = m_text[m_at];
        if (c.isDigit() || c == QLatin1Char('.'))
            return number();
        if (c.isLetter() || c == QLatin1Char('_'))
            return name();
        fail(QStringLiteral("unexpected \"%1\"").arg(c));
        return 0;
    }
    double number()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && (m_text[m_at].isDigit() || m_text[m_at] == QLatin1Char('.')))
            ++m_at;
        // A sign belongs to the number only after the e: 2e-3 is 0.002, while the minus of 2-3 is
        // left to sum().
        if (m_at < m_text.size() && (m_text[m_at] == QLatin1Char('e') || m_text[m_at] == QLatin1Char('E'))) {
            ++m_at;
            if (m_at < m_text.size()
                && (m_text[m_at] == QLatin1Char('-') || m_text[m_at] == QLatin1Char('+')))
                ++m_at;
            while (m_at < m_text.size() && m_text[m_at].isDigit())
                ++m_at;
        }
        bool ok = false;
        // The scan above is loose: 1.2.3 or 2e is collected whole and refused here.
        const double value = m_text.mid(start, m_at - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" is not a number").arg(m_text.mid(start, m_at - start)));
        return value;
    }
    double name()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && (m_text[m_at].isLetterOrNumber() || m_text[m_at] == QLatin1Char('_')))
            ++m_at;
        const QString word = m_text.mid(start, m_at - start);
        // A bracket, even after spaces, makes the word a function, so a variable and a function
        // may share a name.
        if (!take(u"(")) {
            const auto found = m_variables.find(word);
            if (found != m_variables.end())
                return found->second;
            // Variables are asked first, so one called pi hides the constant.
            if (word == QLatin1String("pi"))
                return std::numbers::pi;
            fail(QStringLiteral("unknown name \"%1\"").arg(word));
            return 0;
        }
        if (++m_nesting > kMaxNesting) {
            fail(QStringLiteral("brackets nest too deeply"));
            return 0;
        }
        std::vector<double> args;
        if (!take(u")")) {
            do
                args.push_back(comparison());
            while (take(u","));
            if (!take(u")"))
                fail(QStringLiteral("a \")\" is missing after the arguments of %1").arg(word));
        }
        --m_nesting;
        // After an error the arguments are only placeholders, so the function is not run on them.
        if (!m_error.isEmpty())
            return 0;
        return call(word, args);
    }
    double call(const QString& function, const std::vector<double>& a)
    {
        // Must be asked before a[0] and the rest are read, which may not exist when the count is
        // wrong.
        const auto arity = [&](std::size_t n) {
            if (a.size() != n)
                fail(QStringLiteral("%1 takes %2 argument(s)").arg(function).arg(n));
            return a.size() == n;
        };
        constexpr double degrees = std::numbers::pi / 180;
        // Both results are already worked out, so an error in the one not chosen still counts:
        // if(n == 0, 0, 1/n) fails for n = 0.
        if (function == QLatin1String("if"))
            return arity(3) ? (a[0] != 0 ? a[1] : a[2]) : 0;
        if (function == QLatin1String("min"))
            return arity(2) ? std::min(a[0], a[1]) : 0;
        if (function == QLatin1String("max"))
            return arity(2) ? std::max(a[0], a[1]) : 0;
        if (function == QLatin1String("pow"))
            return arity(2) ? std::pow(a[0], a[1]) : 0;
        if (function == QLatin1String("mod")) {
            if (!arity(2))
                return 0;
            if (a[1] == 0) {
                fail(QStringLiteral("mod by zero"));
                return 0;
            }
            // fmod keeps the sign of the first argument; the shift makes the result non-negative:
            // mod(-1, 4) is -1 + 4 = 3.
            const double r = std::fmod(a[0], a[1]);
            return r < 0 ? r + std::abs(a[1]) : r;
        }
        using Unary = double (*)(double);
        // Built-in names are found before the style's own, so a user function of the same name is
        // never reached. The root of a negative number is 0, not an error.
        static const std::map<QString, Unary> unary = {
            { QStringLiteral("floor"), [](double x) { return std::floor(x); } },
            { QStringLiteral("ceil"), [](double x) { return std::ceil(x); } },
            { QStringLiteral("round"), [](double x) { return std::round(x); } },
            { QStringLiteral("abs"), [](double x) { return std::abs(x); } },
            { QStringLiteral("sqrt"), [](double x) { return std::sqrt(std::max(x, 0.0)); } },
            { QStringLiteral("sin"), [](double x) { return std::sin(x * degrees); } },
            { QStringLiteral("cos"), [](double x) { return std::cos(x * degrees); } },
        };
        if (const auto found = unary.find(function); found != unary.end())
            return arity(1) ? found->second(a[0]) : 0;
        const auto user = m_functions.find(function);
        // For a wrong count arity() has already recorded its message, and the one below is
        // dropped.
        if (user == m_functions.end() || !arity(1)) {
            fail(QStringLiteral("unknown function \"%1\"").arg(function));
            return 0;
        }
        if (m_depth >= kMaxDepth) {
            fail(QStringLiteral("%1 calls itself too deeply").arg(function));
            return 0;
        }
        // A copy, so the caller's k is unchanged afterwards; the body also sees the caller's other
        // variables.
        QMStyleExpression::Variables inner = m_variables;
        inner[QStringLiteral("k")] = a[0];
        QString error;
        const std::optional<double> value
            = Parser(user->second, inner, m_functions, m_depth + 1, m_steps).parse(error);
        // Each level adds its name on the way out, as in "in f: in g: division by zero".
        if (!value)
            fail(QStringLiteral("in %1: %2").arg(function, error));
        return value.value_or(0);
    }

    const QString& m_text;
    const QMStyleExpression::Variables& m_variables;
    const QMStyleExpression::Functions& m_functions;
    int m_depth;
    // Shared by all nested bodies, because depth alone does not bound the work: ten functions,
    // each calling the next ten times, would call the last 10^9 times.
    int& m_steps;
    int m_nesting = 0;
    // Only moves forward, so the operator loops come to an end even after an error.
    qsizetype m_at = 0;
    QString m_error;
};

} // namespace

std::optional<double> QMStyleExpression::evaluate(
    const QString& text, const Variables& variables, const Functions& functions, QString* error)
{
    QString why;
    // Starts anew for each evaluation, so every ${...} of a text has the full allowance.
    int steps = 0;
    const std::optional<double> value = Parser(text, variables, functions, 0, steps).parse(why);
    if (!value && error)
        *error = QStringLiteral("\"%1\": %2").arg(text, why);
    return value;
}

std::optional<QMStyleExpression::Value> QMStyleExpression::expand(
    const QString& text, const Variables& variables, const Functions& functions, QString* error)
{
    Value result;
    const QString trimmed = text.trimmed();
    // True only for a single ${...} with nothing but spaces around it: "${n*2}" gives the number
    // of "n*2", while "${a}${b}" holds a second "${" and becomes text.
    if (trimmed.startsWith(QLatin1String("${")) && trimmed.endsWith(QLatin1Char('}'))
        && trimmed.indexOf(QLatin1String("${"), 2) < 0
        && trimmed.indexOf(QLatin1Char('}')) == trimmed.size() - 1) {
        const std::optional<double> value
            = evaluate(trimmed.mid(2, trimmed.size() - 3), variables, functions, error);
        if (!value)
            return std::nullopt;
        result.isNumber = true;
        result.number = *value;
        return result;
    }
    qsizetype at = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1String("${"), at);
        if (open < 0) {
            result.text += text.mid(at);
            return result;
        }
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0) {
            if (error)
                *error = QStringLiteral("\"%1\": a \"}\" is missing").arg(text);
            return std::nullopt;
        }
        result.text += text.mid(at, open - at);
        const std::optional<double> value
            = evaluate(text.mid(open + 2, close - open - 2), variables, functions, error);
        if (!value)
            return std::nullopt;
        // Negative zero equals 0 and is replaced, or it would be written "-0.000000". Six decimals
        // are always written: 1.5 becomes "1.500000".
        result.text += QString::number(*value == 0 ? 0.0 : *value, 'f', 6);
        // Goes on behind the brace, so inserted values are not searched again.
        at = close + 1;
    }
}
