// The formula evaluator: grammar, lexer, numbers under both decimal
// separators, functions, variables and the refusal of bad formulas.
#include "catalogue/CalcExpress.h"
#include "framework/FormatSettings.h"
#include "testsupport/MessageRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Marks a refused formula in the tables. NaN is unequal even to itself, so it is recognised with
// std::isnan, and no row can use it to expect a NaN result; FloatingPointFaultsGiveIeeeResults
// tests those apart.
constexpr long double kNoValida = std::numeric_limits<long double>::quiet_NaN();

struct Caso {
    const char *formula;
    long double esperado;  // kNoValida: the formula is refused
    std::vector<long double> valores = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Caso.
// It makes a failing row show its formula.
void PrintTo(const Caso &c, std::ostream *os) { *os << '"' << c.formula << '"'; }

class CalcExpressTabla : public ::testing::TestWithParam<Caso> {};

// Variables x, y, p1, p2 (in this order) and "." as the decimal separator.
TEST_P(CalcExpressTabla, EvaluatesOrRefusesOnce) {
    const Caso &c = GetParam();
    TFormatSettings formato;
    formato.DecimalSeparator = '.';
    // The separator has to be in force before init, because number literals are read under it.
    ScopedFormatSettings escala(formato);
    testsupport::MessageRecorder mensajes;
    TCalcExpress e;
    e.SetVariables({"x", "y", "p1", "p2"});
    // Drops anything reported while declaring the variables, so the counts below belong to init
    // alone.
    mensajes.clear();
    e.init(c.formula);
    if (std::isnan(c.esperado)) {
        EXPECT_FALSE(e.Valida());
        ASSERT_EQ(mensajes.messages().size(), 1u);
        EXPECT_EQ(mensajes.last().message, "Error in formula.");
        EXPECT_THROW(e.calc(c.valores), std::runtime_error);
    } else {
        ASSERT_TRUE(e.Valida());
        EXPECT_TRUE(mensajes.empty());
        EXPECT_NEAR(static_cast<double>(e.calc(c.valores)), static_cast<double>(c.esperado), 1e-12);
    }
}

const long double kPi2 = 1.5707963267948966193L;

// Operators of equal rank group from the left: 8/4/2 is (8/4)/2 = 1, and 2^3^2 is (2^3)^2 = 64,
// where grouping from the right would give 2^9 = 512.
INSTANTIATE_TEST_SUITE_P(Precedencia, CalcExpressTabla,
                         ::testing::Values(Caso{"2+3*4", 14}, Caso{"(2+3)*4", 20}, Caso{"(1+2)^2", 9},
                                           Caso{"2^3^2", 64}, Caso{"8/4/2", 1}, Caso{"10-4-3", 3},
                                           Caso{"2*3^2", 18}, Caso{"1+2-3+4", 4}, Caso{"((2))", 2},
                                           Caso{"sin(x)^2", std::pow(std::sin(0.5L), 2), {0.5L}},
                                           Caso{"  2 *  3 ", 6}));

// A minus written against a digit belongs to the number, so -2^2 is (-2)^2 = 4. Before a blank or
// a variable it applies to the finished power: - 2^2 is -(2^2) = -4, and so is -x^2 with x = 2.
// After another operator a signed operand needs parentheses, hence 2*(-3) but not 2*-3.
INSTANTIATE_TEST_SUITE_P(Signo, CalcExpressTabla,
                         ::testing::Values(Caso{"-2^2", 4}, Caso{"-x^2", -4, {2}}, Caso{"- 2^2", -4},
                                           Caso{"-+3", -3}, Caso{"+3", 3}, Caso{"-x*3", -6, {2}},
                                           Caso{"-2*3", -6}, Caso{"(-2)^2", 4}, Caso{"2*(-3)", -6},
                                           Caso{"2-(-x)", 4, {2}}, Caso{"x^(-2)", 0.25, {2}},
                                           Caso{"+-3", kNoValida}, Caso{"2*-3", kNoValida},
                                           Caso{"2+-3", kNoValida}, Caso{"--3", kNoValida},
                                           Caso{"2*+3", kNoValida}));

// An exponent is a number or a variable, bare or in parentheses; a minus needs the parentheses,
// and sums and function calls are refused. 2^(x)^2 shows only that a chain may go on after the
// parenthesis: with x = 2 both groupings give 16.
INSTANTIATE_TEST_SUITE_P(Exponente, CalcExpressTabla,
                         ::testing::Values(Caso{"2^(3)", 8}, Caso{"x^y", 8, {2, 3}}, Caso{"x^(y)", 8, {2, 3}},
                                           Caso{"0^0", 1}, Caso{"0^0.5", 0}, Caso{"4^0.5", 2},
                                           Caso{"2^-1", kNoValida}, Caso{"x^-2", kNoValida},
                                           Caso{"x^(1+1)", kNoValida}, Caso{"x^sin(1)", kNoValida},
                                           Caso{"2^(3", kNoValida}, Caso{"2^", kNoValida},
                                           Caso{"2^(x)^2", 16, {2}}));

// Names match in any case, and sgn/sign and h/heaviside are aliases. At 0 the step function gives
// 1 and the sign gives 0. The argument must be in parentheses, though a blank may precede them:
// sin (0) passes, sin 0 does not.
INSTANTIATE_TEST_SUITE_P(
    Funciones, CalcExpressTabla,
    ::testing::Values(Caso{"cos(0)", 1}, Caso{"COS(0)", 1}, Caso{"sin(x)", std::sin(1.0L), {1}},
                      Caso{"tg(x)", std::tan(0.3L), {0.3L}}, Caso{"ctg(x)", 1 / std::tan(0.3L), {0.3L}},
                      Caso{"abs(-3)", 3}, Caso{"sgn(-5)", -1}, Caso{"sign(-5)", -1}, Caso{"sign(0)", 0},
                      Caso{"sgn(x)", 1, {0.1L}}, Caso{"sqrt(16)", 4}, Caso{"ln(exp(2))", 2},
                      Caso{"exp(0)", 1}, Caso{"arcsin(1)", kPi2}, Caso{"arccos(1)", 0},
                      Caso{"arctg(1)", kPi2 / 2}, Caso{"arcctg(0)", kPi2}, Caso{"sh(1)", std::sinh(1.0L)},
                      Caso{"ch(1)", std::cosh(1.0L)}, Caso{"th(1)", std::tanh(1.0L)},
                      Caso{"cth(1)", 1 / std::tanh(1.0L)}, Caso{"h(0)", 1}, Caso{"heaviside(0)", 1},
                      Caso{"h(-0.5)", 0}, Caso{"Heaviside(2)", 1}, Caso{"sin (0)", 0},
                      Caso{"sin 0", kNoValida}, Caso{"sin", kNoValida}, Caso{"sin()", kNoValida},
                      Caso{"h*2", kNoValida}));

// Values are matched to names by position: p1 and p2 are third and fourth, so {0, 0, 2, 3} gives
// 2*3 = 6. With {1} only x has a value and p2+1 is 0+1.
INSTANTIATE_TEST_SUITE_P(Variables, CalcExpressTabla,
                         ::testing::Values(Caso{"p1*p2", 6, {0, 0, 2, 3}}, Caso{"P1*p2", 6, {0, 0, 2, 3}},
                                           Caso{"X+Y", 5, {2, 3}},
                                           // positions beyond the vector count as 0
                                           Caso{"p2+1", 1, {1}}, Caso{"x", 0},
                                           Caso{"z+1", kNoValida}, Caso{"p3", kNoValida},
                                           Caso{"x_1", kNoValida}));

// Digits are needed on both sides of the separator and after the exponent mark. Multiplication has
// to be written out, so 2x and 2(3) are refused. Blanks are skipped between tokens, but a tab is
// an error.
INSTANTIATE_TEST_SUITE_P(Numeros, CalcExpressTabla,
                         ::testing::Values(Caso{"2.5*2", 5}, Caso{"2e3", 2000}, Caso{"1.5E-1", 0.15},
                                           Caso{"1e+2", 100}, Caso{"007", 7}, Caso{"2,5*2", kNoValida},
                                           Caso{"2.", kNoValida}, Caso{"2.e1", kNoValida},
                                           Caso{"2e", kNoValida}, Caso{"2e+", kNoValida},
                                           Caso{".5", kNoValida}, Caso{"2x", kNoValida},
                                           Caso{"2 x", kNoValida}, Caso{"2(3)", kNoValida},
                                           Caso{"2#3", kNoValida}, Caso{"2\t+3", kNoValida}));

// In )( the two signs balance in number, so counting them is not enough; their order matters too.
// Empty and blank formulas are refused and do not fall back to the initial 0.
INSTANTIATE_TEST_SUITE_P(Parentesis, CalcExpressTabla,
                         ::testing::Values(Caso{"(2", kNoValida}, Caso{"2)", kNoValida},
                                           Caso{"(2))", kNoValida}, Caso{"()", kNoValida},
                                           Caso{"", kNoValida}, Caso{"   ", kNoValida},
                                           Caso{"2+", kNoValida}, Caso{"sin(2", kNoValida},
                                           Caso{")(", kNoValida}));

TEST(CalcExpress, ANewEvaluatorHasTheFormulaZero) {
    testsupport::MessageRecorder mensajes;
    TCalcExpress e;
    EXPECT_EQ(e.Formula(), "0");
    EXPECT_EQ(e.calc({}), 0.0L);
    EXPECT_TRUE(e.Variables().empty());
    EXPECT_TRUE(mensajes.empty());
}

TEST(CalcExpress, TheFormulaReadsBackLowerCasedAndARefusedOneStays) {
    testsupport::MessageRecorder mensajes;
    TCalcExpress e;
    e.SetFormula("COS(0)+ABS(-1)");
    EXPECT_EQ(e.Formula(), "cos(0)+abs(-1)");
    EXPECT_EQ(e.calc({}), 2.0L);
    e.SetFormula("SIN(");
    // The refused text replaces the earlier formula, so Formula() does not tell whether calc can
    // be used; Valida() does.
    EXPECT_EQ(e.Formula(), "sin(");
    EXPECT_FALSE(e.Valida());
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().caption, framework::applicationTitle());
    EXPECT_EQ(mensajes.last().flags, mb::Ok);
}

TEST(CalcExpress, ChangingTheVariablesParsesTheFormulaAgain) {
    testsupport::MessageRecorder mensajes;
    TCalcExpress e;
    e.SetVariables({"a", "b"});
    e.SetFormula("b*2");
    ASSERT_TRUE(e.Valida());
    // b is at index 1 here, giving 5*2 = 10, and at index 0 after the next declaration, giving 7*2
    // = 14. An index kept from the first parse would point beyond the single value and give 0.
    EXPECT_EQ(e.calc({1, 5}), 10.0L);
    e.SetVariables({"B"});  // indices follow the new list
    EXPECT_EQ(e.calc({7}), 14.0L);
    EXPECT_EQ(e.Variables(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(mensajes.empty());
    e.SetVariables({"a"});  // b is gone: refused, and said
    EXPECT_FALSE(e.Valida());
    EXPECT_THROW(e.calc({1}), std::runtime_error);
    EXPECT_EQ(mensajes.messages().size(), 1u);
}

// The formula first and the variables after: the names wait for their
// declaration without a message, and are refused (with the message) only
// when the declared names still lack one. A formula that does not parse is
// said at once whatever the order.
TEST(CalcExpress, TheFormulaMayComeBeforeItsVariables) {
    testsupport::MessageRecorder mensajes;
    TCalcExpress e;
    e.SetFormula("p1*p2+1");
    // A formula waiting for its names is already not valid and makes calc throw, so a false
    // Valida() does not by itself mean that a message was shown.
    EXPECT_FALSE(e.Valida());
    EXPECT_THROW(e.calc({2, 3}), std::runtime_error);
    EXPECT_TRUE(mensajes.empty());
    e.SetVariables({"p1", "p2"});
    ASSERT_TRUE(e.Valida());
    EXPECT_EQ(e.calc({2, 3}), 7.0L);
    EXPECT_TRUE(mensajes.empty());

    TCalcExpress falta;
    falta.SetFormula("p1*p3");
    EXPECT_TRUE(mensajes.empty());
    falta.SetVariables({"p1", "p2"});
    EXPECT_FALSE(falta.Valida());
    ASSERT_EQ(mensajes.messages().size(), 1u);
    EXPECT_EQ(mensajes.last().message, "Error in formula.");

    mensajes.clear();
    TCalcExpress rota;
    rota.SetFormula("p1*(p2");  // unbalanced: no declaration can mend it
    EXPECT_EQ(mensajes.messages().size(), 1u);
    rota.SetVariables({"p1", "p2"});
    EXPECT_FALSE(rota.Valida());
    // Declaring variables parses the formula again, so a broken one is reported a second time.
    EXPECT_EQ(mensajes.messages().size(), 2u);

    mensajes.clear();
    TCalcExpress sinNombres;  // declared empty: a name is refused at once
    // The call itself is the declaration, even with an empty list; without it x+1 would wait
    // silently, as p1*p2+1 does above.
    sinNombres.SetVariables({});
    sinNombres.SetFormula("x+1");
    EXPECT_FALSE(sinNombres.Valida());
    EXPECT_EQ(mensajes.messages().size(), 1u);
}

TEST(CalcExpress, NumbersFollowTheCommaSeparator) {
    TFormatSettings formato;
    formato.DecimalSeparator = ',';
    ScopedFormatSettings escala(formato);
    testsupport::MessageRecorder mensajes;
    TCalcExpress e;
    struct {
        const char *formula;
        bool valida;
        long double valor;
    } casos[] = {{"2,5*2", true, 5},     {"1,5e-1", true, 0.15L}, {"-2,5", true, -2.5L},
                 {"2.5*2", false, 0},    {"2,", false, 0},        {",5", false, 0},
                 {"sin(0,5)", true, std::sin(0.5L)}};
    for (const auto &c : casos) {
        mensajes.clear();
        e.init(c.formula);
        EXPECT_EQ(e.Valida(), c.valida) << c.formula;
        EXPECT_EQ(mensajes.messages().size(), c.valida ? 0u : 1u) << c.formula;
        if (c.valida) {
            EXPECT_NEAR(static_cast<double>(e.calc({})), static_cast<double>(c.valor), 1e-15) << c.formula;
        }
    }
}

// Arithmetic faults are not formula errors: no message appears, and the infinity or NaN is simply
// the returned value, which callers have to check themselves. The literal 1e99999 exceeds the
// range of long double and becomes infinity as well.
TEST(CalcExpress, FloatingPointFaultsGiveIeeeResults) {
    testsupport::MessageRecorder mensajes;
    TCalcExpress e;
    e.SetVariables({"x"});
    e.init("1/x");
    EXPECT_TRUE(std::isinf(e.calc({0})));
    e.init("sqrt(x)");
    EXPECT_TRUE(std::isnan(e.calc({-1})));
    e.init("ln(x)");
    EXPECT_TRUE(std::isinf(e.calc({0})));
    e.init("1e99999");
    EXPECT_TRUE(std::isinf(e.calc({})));
    e.SetVariables({"x", "y"});
    e.init("x^y");
    EXPECT_TRUE(std::isnan(e.calc({-8, 0.5})));
    EXPECT_TRUE(mensajes.empty());
}

TEST(CalcExpress, LargeIntegerExponentsAreExact) {
    testsupport::MessageRecorder mensajes;
    TCalcExpress e;
    e.init("2^62");
    EXPECT_EQ(e.calc({}), 4611686018427387904.0L);
    e.init("(-2)^2147483647");
    EXPECT_TRUE(std::isinf(e.calc({})));
    EXPECT_LT(e.calc({}), 0);
    // The exponent is odd, so the sign must survive: -1 here, negative infinity above.
    e.init("(-1)^2147483647");
    EXPECT_EQ(e.calc({}), -1.0L);
}

}  // namespace
