#pragma once
// The small arithmetic of show styles: numbers, named values, + - * / unary minus, comparisons
// (< <= > >= == !=, true = 1), parentheses and the functions floor, ceil, round, abs, sqrt, sin,
// cos (degrees), min, max, mod, pow and if(condition, then, else). A style may also name its own
// one-argument functions ("Define"), whose bodies see the argument as k.
#include <QString>

#include <functional>
#include <map>
#include <optional>

class QMStyleExpression {
public:
    using Variables = std::map<QString, double>;
    using Functions = std::map<QString, QString>; // name -> body over k

    // The value of the expression, or none with a reason when it does not parse or names
    // something unknown. Nesting of user functions stops at a fixed depth.
    static std::optional<double> evaluate(const QString& text, const Variables& variables,
        const Functions& functions = {}, QString* error = nullptr);

    // A text in which every ${expression} is replaced by its value (up to six significant
    // decimals); a text that is only one ${...} gives its number. None with a reason on failure.
    struct Value {
        bool isNumber = false;
        double number = 0;
        QString text;
    };
    static std::optional<Value> expand(const QString& text, const Variables& variables,
        const Functions& functions = {}, QString* error = nullptr);
};
