// The default vocabulary row by row: kinds, argument counts, precedences, help texts and shared
// callbacks of every word, the constants against mpmath values in single precision (the scalar
// core's fixture), and the overload rules a user meets first.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <set>

#include "BuiltinsFixture.h"

namespace kalvo::testing {
namespace {

/// One row of the vocabulary: kind ('C' constant, 'F' function, 'V' varying function, 'O'
/// operator), name, argument count, precedence and help text (a text ending in "..." is a prefix).
struct TVocabularyRow {
  // Rows marked 'C' are exempt from the callback check, since a constant carries a value instead
  // of a function.
  char Kind;
  const char* Name;
  // Also the index into the word's Descriptions and Funcs, which is why each overload of a name
  // has its own row, such as min with 2 and with 1 argument.
  int Args;
  // Lower numbers bind tighter: with * at 30 and + at 40, 2+3*i is (2,3) and not (0,5). Constants
  // and functions hold 0.
  int Precedence;
  // Compared character for character unless it ends in "...", so a wording changed in the library
  // has to be changed here as well.
  const char* Help;
};

// Rows that share a name must agree in kind and precedence, because FindWord returns one word for
// all overloads. That is why unary minus and plus have names of their own, "-@" and "+@": they
// need precedence 10, while the binary forms have 40. The elementwise operators are listed under
// one spelling, so "*." stands for both x*.y and x.*y. A new word needs a row here, or the word
// count in the test below no longer matches.
const TVocabularyRow kVocabulary[] = {
    {'C', "pi", 0, 0, "Pi"},
    {'C', "ln2", 0, 0, "Ln(2)"},
    {'C', "ln10", 0, 0, "Ln(10)"},
    {'C', "lnpi", 0, 0, "Ln(Pi)"},
    {'C', "invln2", 0, 0, "1/Ln(2)"},
    {'C', "invln10", 0, 0, "1/Ln(10)"},
    {'C', "twopi", 0, 0, "2*Pi"},
    {'C', "invtwopi", 0, 0, "1/(2*Pi)"},
    {'C', "pidiv2", 0, 0, "Pi/2"},
    {'C', "sqrtpi", 0, 0, "Sqrt(Pi)"},
    {'C', "sqrt2pi", 0, 0, "Sqrt(2*Pi"},
    {'C', "invsqrt2pi", 0, 0, "1/Sqrt(2*Pi)"},
    {'C', "lnsqrt2pi", 0, 0, "Ln(Sqrt(2*Pi))"},
    {'C', "ln2pidiv2", 0, 0, "Ln(2*Pi)/2"},
    {'C', "sqrt2", 0, 0, "Sqrt(2)"},
    {'C', "sqrt2div2", 0, 0, "Sqrt(2)/2"},
    {'C', "gold", 0, 0, "Golden Mean = (1 + Sqrt(5))/2"},
    {'C', "cgold", 0, 0, "2 - GOLD"},
    {'C', "pi180", 0, 0, "Pi/180"},
    {'C', "invpi180", 0, 0, "180/Pi"},
    {'C', "nan", 0, 0, "NAN"},
    {'C', "inf", 0, 0, "INF"},
    {'C', "cnan", 0, 0, "complex NAN"},
    {'C', "cinf", 0, 0, "complex INF"},
    {'C', "i", 0, 0, "0+i"},
    {'F', "root", 3, 0, "root(x,k,n): 'n' roots of 'x' by varying 'k' from [0..n-1]"},
    {'F', "exp", 1, 0, "exp(x): e^"},
    {'F', "if", 3, 0, "if(a,b,c): returns 'b', if 'a' is TRUE (not zero), otherwise returns 'c'"},
    {'F', "sqr", 1, 0, "sqr(x): x*x"},
    {'F', "sqrt", 1, 0, "sqrt(x): square root of 'x'"},
    {'F', "abs", 1, 0, "abs(x): absolute value of 'x'"},
    {'F', "round", 1, 0, "round(x): rounds 'x' value to the nearest whole number"},
    {'F', "trunc", 1, 0, "trunc(x): truncats 'x' value towards zero"},
    {'F', "ln", 1, 0, "ln(x): natural logarithm of 'x'"},
    {'F', "log10", 1, 0, "log10(x): decimal logarithm of 'x'"},
    {'F', "logN", 2, 0, "logN(x,n): logarithm of 'x' base of 'n'"},
    {'F', "power", 2, 0, "power(x,n): x^n"},
    {'F', "pow", 2, 0, "pow(x,n): x^n"},
    {'F', "intpower", 2, 0, "intpower(x,n): x^n"},
    {'F', "intpow", 2, 0, "intpow(x,n): x^n"},
    {'F', "max", 2, 0, "max(a,b): maximum of two values 'a' and 'b'"},
    {'F', "min", 2, 0, "min(a,b): minimum of two values 'a' and 'b'"},
    {'F', "sin", 1, 0, "sin(x): sine of 'x'"},
    {'F', "cos", 1, 0, "cos(x): cosine of 'x'"},
    {'F', "tan", 1, 0, "tan(x): tangens of 'x'"},
    {'F', "arcsin", 1, 0, "arcsin(x): inverse sine of 'x'"},
    {'F', "arccos", 1, 0, "arccos(x): inverse cosine of 'x'"},
    {'F', "arctan2", 2, 0, "arctan(x,y): tangens defined as 'x'/'y'"},
    {'F', "sinh", 1, 0, "sinh(x): hyperbolic sine of 'x'"},
    {'F', "cosh", 1, 0, "cosh(x): hyperbolic cosine of 'x'"},
    {'F', "tanh", 1, 0, "tanh(x): hyperbolic tangens of 'x'"},
    {'F', "arcsinh", 1, 0, "arcsinh(x): inverse hyperbolic sine of 'x'"},
    {'F', "arccosh", 1, 0, "arccosh(x): inverse hyperbolic cosine of 'x'"},
    {'F', "arctanh", 1, 0, "arctanh(x): inverse hyperbolic tangens of 'x'"},
    {'F', "degtorad", 1, 0, "degtorad(x): converts 'x' degrees to radian"},
    {'F', "radtodeg", 1, 0, "radtodeg(x): converts 'x' radian to degrees"},
    {'F', "isnan", 1, 0, "isnan(x): TRUE if 'x' is NAN"},
    {'F', "isinf", 1, 0, "isinf(x): TRUE if 'x' is INF"},
    {'F', "isinfnan", 1, 0, "isinfnan(x): TRUE if 'x' is NAN or INF"},
    {'F', "isnaninf", 1, 0, "isnaninf(x): TRUE if 'x' is NAN or INF"},
    {'F', "real", 1, 0, "real(x): real part of complex value"},
    {'F', "imag", 1, 0, "imag(x): image part of complex value"},
    {'F', "cplx", 2, 0, "cplx(re,im): make complex value (re+im*I)"},
    {'F', "conj", 1, 0, "conj(x): conjunction of 'x' value"},
    {'F', "flip", 1, 0, "flip(x): swaps real and image parts of complex value"},
    {'F', "norm", 1, 0, "norm(x): squared norm of complex value"},
    {'F', "exp2", 1, 0, "exp2(x): 2^x"},
    {'F', "exp10", 1, 0, "exp10(x): 10^x"},
    {'F', "pythag", 2, 0, "pythag(x,y): sqrt(x^2 + y^2)"},
    {'F', "arg", 1, 0, "arg(x): atan2(x.Im, x.Re)"},
    {'F', "sgn", 1, 0, "sgn(x): {x > 0: 1, x < 0: -1, x = 0: 0}"},
    {'F', "expj", 1, 0, "expj(x): sincos of 'x' (cos(x)+sin(x)*I)"},
    {'F', "log2", 1, 0, "log2(x): logarithm of base 2"},
    {'F', "sec", 1, 0, "sec(x): secant of 'x'"},
    {'F', "sech", 1, 0, "sech(x): hyperbolic secant of 'x'"},
    {'F', "arcsec", 1, 0, "arcsec(x): inverse secant of 'x'"},
    {'F', "arcsech", 1, 0, "arcsech(x): inverse hyperbolic secant of 'x'"},
    {'F', "csc", 1, 0, "csc(x): cosecant of 'x'"},
    {'F', "csch", 1, 0, "csch(x): hyperbolic cosecant of 'x'"},
    {'F', "arccsc", 1, 0, "arccsc(x): inverse cosecant of 'x'"},
    {'F', "arccsch", 1, 0, "arccsch(x): inverse hyperbolic cosecant of 'x'"},
    {'F', "cot", 1, 0, "cot(x): cotangens of 'x'"},
    {'F', "coth", 1, 0, "coth(x): hyperbolic cotangens of 'x'"},
    {'F', "arccot", 1, 0, "arccot(x): inverse cotangens of 'x'"},
    {'F', "arccoth", 1, 0, "arccoth(x): inverse hyperbolic cotangens of 'x'"},
    {'F', "gcd", 2, 0, "gcd(x,y): greatest common divisor"},
    {'F', "lcm", 2, 0, "lcm(x,y): Smallest common multiplier"},
    {'F', "carttopolar", 1, 0, "carttopolar(x): converts cartesian coordinate to polar coordinate"},
    {'F', "polartocart", 1, 0, "polartocart(x): converts polar coordinate to cartesian coordinate"},
    {'F', "ceil", 1, 0, "ceil(x): the smallest integer greater than or equal to 'x'"},
    {'F', "floor", 1, 0, "floor(x): the biggest integer less than or equal to 'x'"},
    {'F', "rem", 2, 0, "rem(x): reminder after division 'x/y'"},
    {'F', "gamma", 1, 0, "gamma(x): gamma function G(x)"},
    {'F', "lngamma", 1, 0, "lngamma(x): natural logarithm of the gamma function ln(G(x))"},
    {'F', "sum", 1, 0, "sum(x): sum of elements in x"},
    {'F', "product", 1, 0, "product(x): product of elements in x"},
    {'F', "min", 1, 0, "min(x): smallest element in x"},
    {'F', "max", 1, 0, "max(x): largest element in x"},
    {'F', "mean", 1, 0, "mean(x): average value of elements in x"},
    {'F', "rms", 1, 0, "rms(x): root mean square of elements in x"},
    {'F', "stddev", 1, 0, "stddev(x): standard deviation of elements in x"},
    {'F', "length", 1, 0, "length(x): element count in vector/matrix x"},
    {'F', "rows", 1, 0, "rows(x): row count of matrix x"},
    {'F', "cols", 1, 0, "cols(x): column count of matrix x"},
    {'F', "iscomplex", 1, 0, "iscomplex(x): returns 1 if x is complex and 0 otherwise"},
    {'F', "reverse", 1, 0, "reverse(x): reverses indexes in vector x"},
    {'F', "rotate", 2, 0, "rotate(x,offset): rotates the data in x by offset left or right"},
    {'F', "ramp", 3, 0, "ramp(samples,offset,step): creates vector with a ramp with length samples, which starts at offset and rises with step"},
    {'F', "select", 2, 0, "select(vector, range): returns a view of vector from [Index1,...,Index2]"},
    {'F', "select", 3, 0, "select(matrix, range1,range2): returns a copy of submatrix defined with upper left and lower right edge."},
    {'F', "assign", 3, 0, "assign(Dst, Range, Src): assign Src to Dst(Range)"},
    {'F', "assign", 4, 0, "assign(Dst, Range1, Range2, Src): assign Src to Dst(Range1, Range2)"},
    {'F', "kurtosis", 1, 0, "kurtosis(x): computes the fourth moment from the data in x."},
    {'F', "kurtosis", 3, 0, "kurtosis(x, mean, stddev): computes the fourth moment from data in x and stddev(x) and mean(x)."},
    {'F', "skewness", 1, 0, "skewness(x): ..."},
    {'F', "skewness", 3, 0, "skewness(x, mean, stddev): ..."},
    {'V', "random", 0, 0, "random(): random values from range -1..1"},
    {'V', "randomg", 0, 0, "randomg(): random value with Gaussian distribution with standard params - Mean = 0, StdDev = 1"},
    {'V', "randg", 2, 0, "randg(): random value with Gaussian distribution with standard params - Mean = 0, StdDev = 1"},
    {'O', "'", 1, 10, "x': unary transpose (adjungate) vector/matrix operator"},
    {'O', "!", 1, 10, "x!: factorial operator"},
    {'O', "%", 1, 10, "x%: percentage operator"},
    {'O', "-@", 1, 10, "-x: minus operator"},
    {'O', "+@", 1, 10, "+x: plus operator"},
    {'O', "^", 2, 20, "x^y: power operator"},
    {'O', "^@", 2, 20, "x^y: power"},
    {'O', "*", 2, 30, "x*y: multiplication operator"},
    {'O', "*.", 2, 30, "x*.y or x.*y: multiplication by element operator"},
    {'O', "/", 2, 30, "x/y: division operator"},
    {'O', "\\", 2, 30, "x\\y: back division operator"},
    {'O', "/.", 2, 30, "x/.y or x./y: division by element operator"},
    {'O', "div", 2, 30, "x div y: integer division operator"},
    {'O', "mod", 2, 30, "x mod y: remainder operator"},
    {'O', "+", 2, 40, "x+y: addition operator"},
    {'O', "+.", 2, 40, "x+.y or x.+y: addition by element operator"},
    {'O', "-", 2, 40, "x-y: subtraction operator"},
    {'O', "-.", 2, 40, "x-.y or x.-y: subtraction operator"},
    {'O', ">", 2, 50, "x>y: greater than operator"},
    {'O', ">=", 2, 50, "x>=y: greater than or equal to operator"},
    {'O', "<=", 2, 50, "x<=y: less than or equal to operator"},
    {'O', "<", 2, 50, "x<y: less than operator"},
    {'O', "<>", 2, 50, "x<>y: not equal to opeartor"},
    {'O', "==", 2, 50, "x == y: equal to opeartor"},
    {'O', "not", 1, 60, "not x: logical 'not' operator"},
    {'O', "and", 2, 70, "x and y: logical 'and' operator"},
    {'O', "or", 2, 80, "x or y: logical 'or' operator"},
    {'O', "xor", 2, 80, "x xor y: logical 'xor' operator"},
    {'O', "=", 2, 200, "x = y: assignment operator"},
    {'O', ":", 2, 30, ": : value range operator"},
};

// Letters other than C, F and V count as operators, so a mistyped letter on a constant or function
// row shows up as a kind mismatch.
TExprWordKind KindOf(char K) {
  switch (K) {
    case 'C': return ewConstant;
    case 'F': return ewFunction;
    case 'V': return ewVaryingFunction;
    default: return ewOperator;
  }
}

// Checks the table in both directions: each row must be found with its kind, precedence, help text
// and callback, and the word count must then leave no room for a word without a row.
TEST(ExprVocabulary, EveryRowIsRegisteredWithItsHelpText) {
  TKalExpression e;
  // The parentheses and the comma are registered as words too but have no row, so they are put in
  // beforehand to make the final count agree.
  std::set<std::string> names = {"(", ")", ","};
  for (const TVocabularyRow& row : kVocabulary) {
    // The argument count is part of the trace because the name alone would not tell overloads
    // apart.
    SCOPED_TRACE(std::string(row.Name) + "/" + std::to_string(row.Args));
    // The set counts an overloaded name once: select has two rows but is one word.
    names.insert(row.Name);
    const TExprWord* w = e.FindWord(row.Name);
    // Stops the test here, as the checks below dereference the word.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Kind, KindOf(row.Kind));
    EXPECT_EQ(w->Precedence, row.Precedence);
    const auto n = static_cast<size_t>(row.Args);
    const std::string help = w->Descriptions[n];
    const size_t len = std::strlen(row.Help);
    // The length is tested first so that the pointer cannot fall before the start of a short text,
    // and so that a bare "..." is not taken as a prefix that matches everything. For "skewness(x):
    // ..." the length is 16, and the first 13 characters are compared.
    if (len > 3 && std::strcmp(row.Help + len - 3, "...") == 0)
      EXPECT_EQ(help.substr(0, len - 3), std::string(row.Help, len - 3));
    else
      EXPECT_EQ(help, row.Help);
    // The callback has to sit in the slot of its own argument count: slot 0 for random, slot 2 for
    // a binary operator.
    if (row.Kind != 'C') {
      EXPECT_NE(w->Funcs[n], nullptr);
    }
  }
  // Nothing beyond the table, and overloads keep the count registered first.
  EXPECT_EQ(e.Words().Count(), static_cast<int32_t>(names.size()));
  // Registering a further overload must not overwrite NFuncArg: max comes with 2 arguments first
  // and keeps 2 after the one-argument form is added.
  for (const auto& [name, first] : {std::pair{"min", 2}, {"max", 2}, {"select", 2}, {"assign", 3},
                                    {"kurtosis", 1}, {"skewness", 1}, {"randg", 2}})
    EXPECT_EQ(e.FindWord(name)->NFuncArg, first) << name;
  // Names that share one callback.
  const auto func = [&](const char* Name, size_t N) { return e.FindWord(Name)->Funcs[N]; };
  EXPECT_EQ(func("pow", 2), func("power", 2));
  EXPECT_EQ(func("^", 2), func("power", 2));
  EXPECT_EQ(func("intpow", 2), func("intpower", 2));
  // The two power operators are tied to different functions, ^ to power and ^@ to intpower,
  // although both have precedence 20.
  EXPECT_EQ(func("^@", 2), func("intpower", 2));
  EXPECT_EQ(func("isnaninf", 1), func("isinfnan", 1));
}

// The fixture is shared with other tests, so lines with another tag and constants that the
// vocabulary does not know are skipped. The special values and the imaginary unit are checked by
// hand after the loop.
TEST(ExprVocabulary, ConstantsInSinglePrecision) {
  // The named constants of the scalar core's mpmath fixture: lines "const <name> <single>".
  std::ifstream in(std::string(KALVO_TEST_DATA) + "/kalmath.txt");
  TKalExpression e;
  int found = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string tag, name;
    double value = 0;
    ls >> tag >> name >> value;
    // A blank line leaves the tag empty and is skipped here in the same way as a foreign tag.
    const TExprWord* w = tag == "const" ? e.FindWord(name) : nullptr;
    if (!w) continue;
    ++found;
    ASSERT_EQ(w->Value->ValueType, vtDouble) << name;
    // Exact equality is intended: the constant is held as a double but must carry the value
    // rounded to single precision. For pi that is 3.14159274, so a constant given with full double
    // digits would fail.
    EXPECT_EQ(w->Value->DoubleValue, value) << name;
  }
  // Without this count a fixture that could not be opened would pass, since the loop would never
  // run. The 20 are the constants from pi to invpi180 in the table.
  EXPECT_EQ(found, 20);
  const TValueRec& nan = *e.FindWord("nan")->Value;
  // The sign is tested on its own because isnan accepts either sign and a NaN never compares
  // equal, not even to itself.
  EXPECT_TRUE(std::isnan(nan.DoubleValue) && std::signbit(nan.DoubleValue));
  EXPECT_EQ(e.FindWord("inf")->Value->DoubleValue, INFINITY);
  const TCplx cnan = e.FindWord("cnan")->Value->ComplexValue, cinf = e.FindWord("cinf")->Value->ComplexValue;
  // Both parts are tested, since a value with one NaN part would already count as a complex NaN in
  // many uses.
  EXPECT_TRUE(std::isnan(cnan.Re) && std::isnan(cnan.Im));
  EXPECT_TRUE(cinf.Re == INFINITY && cinf.Im == INFINITY);
  const TCplx unit = e.FindWord("i")->Value->ComplexValue;
  EXPECT_TRUE(unit.Re == 0 && unit.Im == 1);
}

// Names are matched without regard to case, so pi, PI and Pi are one constant and LogN finds logN.
// The base comes first in logN: LogN(2, 8) is 3 because 2^3 = 8. The last element of v moves to
// the front in rotate(v, 1), and a missing argument is reported with the count that was given.
TEST_F(BuiltinsTest, VocabularyAsUsersWriteIt) {
  ExpectShown({
      {"pi", "3.14159274"}, {"PI", "3.14159274"}, {"Pi", "3.14159274"}, {"2*i", "(0,2)"},
      {"max(2, 7)", "7"}, {"min(2, 7)", "2"},
      {"rotate(v, 1)", "v[3 1 -5]"},
      {"rotate(v)", "EKalParseError: No \"rotate\" overload accepts 1 arguments!  "},
      {"random(1)", "EKalParseError: Syntax error in expression "},
      {"LogN(2, 8)", "3"}, {"sqrt2pi*0", "0"},
  });
  // Varying functions give a new value at every evaluation, so they are only run here.
  for (const char* text : {"random", "randomg", "randg", "randg(0, 1)", "random + randg(2, 0)"})
    EXPECT_EQ(ErrorOf([&] {
                // Clearing first leaves the new text as the only expression, so Evaluate without
                // an index cannot run an earlier one.
                e.ClearExpressions();
                // Adding happens inside the lambda so that a parse error is reported for its text
                // as well. This covers randg without arguments, which is accepted although its row
                // has two.
                e.AddExpression(text);
                e.Evaluate();
              }),
              "no exception")
        << text;
}

}  // namespace
}  // namespace kalvo::testing
