/*
 * Turns a formula into a tree by recursive descent and computes values from that tree. init resets
 * the parse state and calls gettree, which handles sums and calls getterm for products, which
 * calls getfactor for numbers, names, functions, brackets and powers. They share one lexeme of
 * lookahead: getlex advances Pos and leaves the code in Lex and the text in Con, while Curlex and
 * PrevLex remember what came before so that signs can be told from operators. Bc must be back at 0
 * at the end. calc then walks the finished tree without touching the parse state.
 */
#include "catalogue/CalcExpress.h"

#include "framework/FormatSettings.h"
#include "framework/MessageHook.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace {

// Lexeme and node codes.
enum : int {
    // Codes 10 to 27 are written as bare numbers in kFunciones and again in calctree's switch, so
    // a function added or renumbered must change in both.
    kEnd = 0,
    kOpen = 1,
    kClose = 2,
    kPlus = 3,
    kMinus = 4,
    kTimes = 5,
    kDivide = 6,
    kNumber = 7,
    kVariable = 8,
    kNegate = 9,
    kFirstFunction = 10,
    kLastFunction = 30,  // the factor rule accepts up to here; 28-30 name nothing
    kPower = 31,
    kInvalid = -1,
};

struct Funcion {
    const char *nombre;
    int codigo;
};
constexpr Funcion kFunciones[] = {
    {"cos", 10},    {"sin", 11},   {"tg", 12},    {"ctg", 13},    {"abs", 14},    {"sgn", 15},   {"sign", 15},
    {"sqrt", 16},   {"ln", 17},    {"exp", 18},   {"arcsin", 19}, {"arccos", 20}, {"arctg", 21}, {"arcctg", 22},
    {"sh", 23},     {"ch", 24},    {"th", 25},    {"cth", 26},    {"heaviside", 27}, {"h", 27},
};

// Thrown by Error and caught by init: a parse error never leaves the parse.
struct ErrorFormula {
    std::string mensaje;
};

// These helpers compare ASCII ranges, so the result does not depend on the locale. An accented
// letter is not a letter here and makes the formula invalid.
bool Digito(char c) { return c >= '0' && c <= '9'; }
bool Letra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
char Minuscula(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Minusculas(std::string s) {
    for (char &c : s) c = Minuscula(c);
    return s;
}

bool MismoNombre(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Minuscula(a[i]) != Minuscula(b[i])) return false;
    return true;
}

// Integer exponents by squaring, others through the logarithm.
long double Potencia(long double base, long double exponente) {
    // The limit keeps the conversion to a 64-bit integer in range; NaN and infinite exponents fail
    // this test and go through the logarithm.
    if (std::trunc(exponente) == exponente && std::fabs(exponente) <= 2147483647.0L) {
        auto n = static_cast<std::int64_t>(exponente);
        const bool negativo = n < 0;
        if (negativo) n = -n;
        long double resultado = 1.0L, factor = base;
        // Each round squares the factor and uses it where the exponent has a 1 bit. For 2^10 the
        // factors are 2, 4, 16 and 256, and bits 1 and 3 give 4 * 256 = 1024. Exponent 0 skips the
        // loop and gives 1, even for base 0.
        while (n > 0) {
            if (n & 1) resultado *= factor;
            factor *= factor;
            n >>= 1;
        }
        return negativo ? 1.0L / resultado : resultado;
    }
    if (base == 0.0L) return 0.0L;
    // A negative base with a fractional exponent gives NaN here, as its logarithm does.
    return std::exp(exponente * std::log(base));
}

}  // namespace

// Operators use both children, functions and kNegate use l alone, and numbers and variables have
// none.
struct TCalcExpress::TTree {
    int num = 0;
    std::string con;        // number text, variable index, function name
    long double valor = 0;  // the number, read once
    std::size_t indice = 0;  // the variable's index
    PTree l, r;
};

TCalcExpress::TCalcExpress() { init("0"); }
TCalcExpress::~TCalcExpress() = default;

void TCalcExpress::init(const std::string &formula) {
    Tree.reset();
    Err = false;
    SinDeclarar = false;
    // SetVariables passes FFormula itself as the argument; Minusculas works on its own copy, so
    // assigning back to it does no harm. Formula() therefore returns the lower-cased text.
    FFormula = Minusculas(formula);
    // 0 is kEnd, which getlex and getterm read as "start of the formula" when they decide whether
    // a sign may stand here.
    PrevLex = Curlex = Lex = 0;
    Pos = 0;
    Bc = 0;
    try {
        Tree = gettree();
    } catch (const ErrorFormula &) {
        Err = true;
    }
    // An unbalanced bracket raises no exception: "(1" ends with Bc at 1, and "1)" stops at the
    // bracket with Bc at -1. A tree with undeclared names is dropped as well, since its variable
    // indices were not filled in.
    if (Err || Bc != 0 || SinDeclarar) Tree.reset();
    // A formula given before any variables were declared waits for them in
    // silence: SetVariables parses it again, and says it then if a name is
    // still missing.
    if (Err || Bc != 0 || (SinDeclarar && VariablesDeclaradas))
        ShowCustomMessage("Error in formula.", framework::applicationTitle(), mb::Ok);
}

void TCalcExpress::SetVariables(const std::vector<std::string> &nombres) {
    FVariables = nombres;
    VariablesDeclaradas = true;
    init(FFormula);
}

void TCalcExpress::Error(const std::string &mensaje) {
    Err = true;
    throw ErrorFormula{mensaje};
}

// ---- Lexer ---------------------------------------------------------------

std::string TCalcExpress::getnumber() {
    // Pos must be at a digit on entry; getlex has already stepped over a leading minus. Digits are
    // required after the separator and after the exponent mark, so "2," and "2e" are errors.
    // Testing for a lower-case e is enough because the formula was lower-cased.
    const std::size_t inicio = Pos;
    const std::size_t n = FFormula.size();
    while (Pos < n && Digito(FFormula[Pos])) ++Pos;
    if (Pos < n && FFormula[Pos] == FormatSettings().DecimalSeparator) {
        ++Pos;
        if (Pos >= n || !Digito(FFormula[Pos])) Error("Wrong number.");
        while (Pos < n && Digito(FFormula[Pos])) ++Pos;
    }
    if (Pos < n && FFormula[Pos] == 'e') {
        ++Pos;
        if (Pos < n && (FFormula[Pos] == '+' || FFormula[Pos] == '-')) ++Pos;
        if (Pos >= n || !Digito(FFormula[Pos])) Error("Wrong number.");
        while (Pos < n && Digito(FFormula[Pos])) ++Pos;
    }
    return FFormula.substr(inicio, Pos - inicio);
}

int TCalcExpress::getlex() {
    Con.clear();
    const std::size_t n = FFormula.size();
    while (Pos < n && FFormula[Pos] == ' ') ++Pos;
    // PrevLex and Curlex keep their values at the end of the formula.
    if (Pos >= n) return Lex = kEnd;

    const char c = FFormula[Pos];
    int codigo = kInvalid;
    switch (c) {
    case '(': codigo = kOpen; ++Pos; break;
    case ')': codigo = kClose; ++Pos; break;
    case '*': codigo = kTimes; ++Pos; break;
    case '+': codigo = kPlus; ++Pos; break;
    case '/': codigo = kDivide; ++Pos; break;
    case '^': codigo = kPower; ++Pos; break;
    case '-':
        ++Pos;
        codigo = kMinus;
        // Curlex is still the lexeme before the minus at this point. In "3-2" it is a number, so
        // the minus stays an operator; in "x^(-2)" it is the bracket, so -2 becomes one number; in
        // "x^-2" it is the power sign, and getfactor refuses the lone minus.
        if (Pos < n && Digito(FFormula[Pos]) && (Curlex == kEnd || Curlex == kOpen)) {
            codigo = kNumber;
            Con = "-" + getnumber();
        }
        break;
    default:
        if (Digito(c)) {
            codigo = kNumber;
            Con = getnumber();
        } else if (Letra(c)) {
            const std::size_t inicio = Pos;
            while (Pos < n && (Letra(FFormula[Pos]) || Digito(FFormula[Pos]))) ++Pos;
            const std::string nombre = FFormula.substr(inicio, Pos - inicio);
            codigo = kVariable;
            // Functions are looked up before variables, so a variable named like one, such as h,
            // cannot be reached from a formula.
            for (const Funcion &f : kFunciones)
                if (nombre == f.nombre) codigo = f.codigo;
            if (codigo == kVariable) {
                int indice = -1;
                // The declared names keep their own case, hence the comparison that ignores it.
                // With duplicate names the first position wins.
                for (std::size_t i = 0; i < FVariables.size() && indice < 0; ++i)
                    if (MismoNombre(FVariables[i], nombre)) indice = static_cast<int>(i);
                // Not an error of the grammar: the parse goes on, and init
                // refuses the formula at its end.
                if (indice < 0) SinDeclarar = true;
                Con = std::to_string(indice);
            } else {
                Con = nombre;
            }
        } else {
            // Stepping past the character keeps the lexer moving; the code stays kInvalid, and the
            // grammar raises its error on it.
            ++Pos;  // no rule accepts it
        }
    }
    PrevLex = Curlex;
    Curlex = codigo;
    return Lex = codigo;
}

// ---- Grammar -------------------------------------------------------------

TCalcExpress::PTree TCalcExpress::gettree() {
    // getterm reads its own first lexeme, so the loop below calls it with Lex still on the
    // operator. Growing the tree to the left makes 8-3-2 come out as (8-3)-2 = 3.
    PTree t = getterm();
    while (Lex != kEnd && Lex != kClose) {
        if (Lex != kPlus && Lex != kMinus) Error("Operator expected.");
        auto nodo = std::make_unique<TTree>();
        nodo->num = Lex;
        nodo->l = std::move(t);
        nodo->r = getterm();
        t = std::move(nodo);
    }
    // Pairs with the ++Bc that getfactor does before calling here. The closing bracket stays in
    // Lex, and getfactor moves past it.
    if (Lex == kClose) --Bc;
    return t;
}

TCalcExpress::PTree TCalcExpress::getterm() {
    getlex();
    bool negar = false;
    // PrevLex is what stood before the lexeme just read, so a sign is taken only at the start or
    // after a bracket. In "2+-3" it is the plus, and the minus reaches getfactor as a syntax
    // error. A plus may follow the minus ("-+x"), but not the reverse.
    if (PrevLex == kEnd || PrevLex == kOpen) {
        if (Lex == kMinus) {
            negar = true;
            getlex();
        }
        if (Lex == kPlus) getlex();
    }
    PTree t = getfactor();
    while (Lex == kTimes || Lex == kDivide) {
        auto nodo = std::make_unique<TTree>();
        nodo->num = Lex;
        getlex();
        nodo->l = std::move(t);
        nodo->r = getfactor();
        t = std::move(nodo);
    }
    // The sign is applied after the product is built, so -x*y is -(x*y).
    if (negar) {
        auto nodo = std::make_unique<TTree>();
        nodo->num = kNegate;
        nodo->l = std::move(t);
        t = std::move(nodo);
    }
    return t;
}

// Unlike getterm, this expects its first lexeme already in Lex, and returns with Lex on the first
// one after the factor.
TCalcExpress::PTree TCalcExpress::getfactor() {
    PTree t;
    auto hoja = [this]() {
        auto nodo = std::make_unique<TTree>();
        nodo->num = Lex;
        nodo->con = Con;
        if (Lex == kVariable) {
            if (!SinDeclarar) nodo->indice = std::stoul(Con);  // "-1" names none; the tree is dropped
        } else {
            // The number as read: the decimal separator it was written with becomes a point.
            std::string texto = Con;
            // from_chars accepts only a point, whatever the locale.
            for (char &c : texto)
                if (c == FormatSettings().DecimalSeparator) c = '.';
            const char *fin = texto.data() + texto.size();
            const auto [ptr, ec] = std::from_chars(texto.data(), fin, nodo->valor);
            if (ptr != fin) Error("Wrong number.");
            // from_chars leaves the value untouched when it is out of range, so it is set here.
            // The sign of the exponent tells the two cases apart: 1e99999 becomes infinity and
            // 1e-99999 becomes 0, with the number's own sign kept.
            if (ec == std::errc::result_out_of_range) {  // as IEEE arithmetic rounds it
                const bool exponenteNegativo = texto.find("e-") != std::string::npos;
                const long double magnitud = exponenteNegativo ? 0.0L : HUGE_VALL;
                nodo->valor = texto[0] == '-' ? -magnitud : magnitud;
            }
        }
        return nodo;
    };
    if (Lex == kOpen) {
        ++Bc;
        t = gettree();
    } else if (Lex == kNumber || Lex == kVariable) {
        t = hoja();
    } else if (Lex >= kFirstFunction && Lex <= kLastFunction) {
        t = std::make_unique<TTree>();
        t->num = Lex;
        t->con = Con;
        if (getlex() != kOpen) Error("\"(\" expected.");
        ++Bc;
        t->l = gettree();
    } else {
        Error("Syntax error.");
    }
    getlex();
    while (Lex == kPower) {
        getlex();
        const bool entreParentesis = Lex == kOpen;
        // These brackets are closed a few lines down and never counted in Bc. They hold a single
        // number or variable: x^(1+2) fails because the plus stands where the closing bracket is
        // required.
        if (entreParentesis) getlex();
        if (Lex != kNumber && Lex != kVariable) Error("Exponent expected.");
        auto nodo = std::make_unique<TTree>();
        nodo->num = kPower;
        nodo->r = hoja();
        if (entreParentesis && getlex() != kClose) Error("\")\" expected.");
        nodo->l = std::move(t);
        t = std::move(nodo);
        getlex();
    }
    return t;
}

// ---- Evaluation ----------------------------------------------------------

long double TCalcExpress::calc(const std::vector<long double> &valores) const {
    if (!Tree) throw std::runtime_error("La fórmula \"" + FFormula + "\" no es válida: no se puede evaluar");
    return calctree(*Tree, valores);
}

long double TCalcExpress::calctree(const TTree &t, const std::vector<long double> &v) {
    // The children are computed on demand, so a function node never touches its empty right child.
    auto l = [&]() { return calctree(*t.l, v); };
    auto r = [&]() { return calctree(*t.r, v); };
    constexpr long double kMedioPi = 1.5707963267948966193L;
    switch (t.num) {
    case kPlus: { long double a = l(); return a + r(); }
    case kMinus: { long double a = l(); return a - r(); }
    case kTimes: { long double a = l(); return a * r(); }
    case kDivide: { long double a = l(); return a / r(); }
    case kNumber: return t.valor;
    case kVariable: return t.indice < v.size() ? v[t.indice] : 0.0L;
    case kNegate: return -l();
    case 10: return std::cos(l());
    case 11: return std::sin(l());
    case 12: return std::tan(l());
    case 13: return 1.0L / std::tan(l());
    case 14: return std::fabs(l());
    // NaN fails both comparisons and gives 0.
    case 15: { long double x = l(); return x < 0 ? -1.0L : x > 0 ? 1.0L : 0.0L; }
    case 16: return std::sqrt(l());
    case 17: return std::log(l());
    case 18: return std::exp(l());
    case 19: return std::asin(l());
    case 20: return std::acos(l());
    case 21: return std::atan(l());
    // Taking the arc tangent from half of pi keeps the result between 0 and pi, so arcctg(-1) is
    // three quarters of pi rather than a negative angle.
    case 22: return kMedioPi - std::atan(l());
    case 23: { long double x = l(); return (std::exp(x) - std::exp(-x)) / 2; }
    case 24: { long double x = l(); return (std::exp(x) + std::exp(-x)) / 2; }
    case 25: { long double x = l(); return (std::exp(x) - std::exp(-x)) / (std::exp(x) + std::exp(-x)); }
    case 26: { long double x = l(); return (std::exp(x) + std::exp(-x)) / (std::exp(x) - std::exp(-x)); }
    // The step counts 0 as reached, so h(0) is 1; NaN gives 0.
    case 27: return l() >= 0 ? 1.0L : 0.0L;
    case kPower: { long double a = l(); return Potencia(a, r()); }
    default: return 0.0L;
    }
}
