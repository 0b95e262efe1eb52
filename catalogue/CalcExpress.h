#pragma once
// Formula evaluator: parses an arithmetic formula once into a tree and
// evaluates the tree as often as needed with a vector of variable values.
// The catalogue turns a sold quantity of a breakdown with variable values (a
// length typed at sale time) into stock units with it: the article's stock
// formula over the variables p1, p2, …
//
// Syntax (the formula is lower-cased first; blanks are spaces only):
//   numbers 12, 2,5 or 2.5 (the decimal separator of FormatSettings()), 1e3,
//   1,5e-2; variables by name (case-insensitive); + - * / and ^; brackets;
//   the functions cos sin tg ctg abs sgn sign sqrt ln exp arcsin arccos arctg
//   arcctg sh ch th cth heaviside h, each with its argument in brackets.
// Precedence, loosest first: a sign at the start of the formula or right
// after "(" → + - → * / → ^ (all left-associative). The exponent is one
// number or variable, optionally bracketed: x^2, x^(-2), 2^3^2 = (2^3)^2.
// A "-" directly followed by a digit at the start or after "(" is part of the
// number, so -2^2 is (-2)^2 = 4 while - 2^2 and -x^2 are negated powers.
// Operators never follow each other (2*-3 and 2+-3 are errors) and there is no
// implicit multiplication (2x is an error).
//
// A formula that does not parse, or names something that is neither a
// function nor a declared variable, shows "Error in formula." once through
// ShowCustomMessage and leaves no tree. Both calling orders work: the
// variables first and then the formula, or the formula first (its names wait,
// with no tree and no message, until the variables are declared) and then the
// variables, which parse it again. Evaluation follows IEEE arithmetic:
// division by zero or the root of a negative number give infinities and NaNs.
#include <memory>
#include <string>
#include <vector>

class TCalcExpress {
public:
    // The formula "0", no variables.
    TCalcExpress();
    ~TCalcExpress();
    TCalcExpress(const TCalcExpress &) = delete;
    TCalcExpress &operator=(const TCalcExpress &) = delete;

    // Parses the formula (lower-cased) against the current variable names.
    // Before any SetVariables, a name not declared leaves no tree but shows
    // nothing.
    void init(const std::string &formula);
    // Replaces the variable names (a name's position is its index in the value
    // vector) and parses the formula again.
    void SetVariables(const std::vector<std::string> &nombres);
    // Evaluates the tree; a variable beyond the end of the vector counts as 0.
    // Throws std::runtime_error when the last parse failed.
    long double calc(const std::vector<long double> &valores) const;

    const std::string &Formula() const { return FFormula; }
    void SetFormula(const std::string &formula) { init(formula); }
    const std::vector<std::string> &Variables() const { return FVariables; }
    // Whether the last parse gave a tree.
    bool Valida() const { return Tree != nullptr; }

private:
    struct TTree;
    using PTree = std::unique_ptr<TTree>;

    int getlex();
    std::string getnumber();
    PTree gettree();
    PTree getterm();
    PTree getfactor();
    [[noreturn]] void Error(const std::string &mensaje);
    static long double calctree(const TTree &t, const std::vector<long double> &valores);

    bool Err = false;
    bool SinDeclarar = false;          // the last parse met a name that is not declared
    bool VariablesDeclaradas = false;  // SetVariables was called (an empty list counts)
    int Bc = 0;       // bracket balance of the parse
    int PrevLex = 0;  // lexeme before the current one (end of formula leaves it alone)
    int Curlex = 0;   // last lexeme read that was not the end
    int Lex = 0;      // lexeme the grammar is looking at, the end included
    std::size_t Pos = 0;  // next character to read
    std::string Con;      // text of the lexeme
    std::string FFormula;
    PTree Tree;
    std::vector<std::string> FVariables;
};
