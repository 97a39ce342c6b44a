/*
 * Splits a condition into tokens, then evaluates them with an operand stack and an operator stack.
 * Terms of the form name =~ regex are stacked unevaluated; an operator is applied once a later
 * operator, a closing parenthesis or the end of the input settles its precedence, and it puts its
 * boolean result back on the operand stack. Property values are asked of the caller's provider at
 * that point. Errors in the syntax are thrown as std::runtime_error.
 */
#include "lib/online/propertymatcher.h"

#include <re2/re2.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace PropertyMatcher
{
namespace
{
// Alternatives are tried in order, so a leading operator or parenthesis is cut off before a term
// can swallow it. An unquoted value runs to whitespace or a closing parenthesis and needs two
// characters or more: in a =~ foo&&b the value is foo&&b.
const char *const kTokenPattern = R"(\s*(!|(\(|\)|=~|&&|\|\|)|((\S+)\s+=~\s+(("(?:[^"\\]|\\.)*")|([^"\s][^\s\)]+)))|(("(?:[^"\\]|\\.)*")|([^"\s][^\s\)]+))|\S+))";
const char *const kTermPattern = R"((\S+)\s+=~\s+(("(?:[^"\\]|\\.)*")|([^"\s][^\s\)]+)))";

class Expression
{
public:
	virtual ~Expression() = default;
	virtual bool evaluate() = 0;
};

class PropertyMatchingRuleExpression : public Expression
{
public:
	PropertyMatchingRuleExpression(std::string property, std::string regex, PropertyProvider &provider)
	    : property(std::move(property)), regex(std::move(regex)), provider(provider)
	{
	}
	bool evaluate() override
	{
		std::string value;
		// When the provider has no value the rule is false before its regex is compiled, so a bad
		// regex then raises no error.
		if (!provider.getPropertyValue(property, value))
			return false;
		RE2::Options options;
		options.set_log_errors(false);
		RE2 compiled(regex, options);
		if (!compiled.ok())
			throw std::runtime_error("Failed to compile regular expression: \"" + regex + "\"; with error: \"" +
			                         compiled.error() + "\"");
		// The match is unanchored: 4\.1 also matches 14.10, so a rule needs ^ and $ to compare the
		// whole value.
		return RE2::PartialMatch(value, compiled);
	}

private:
	std::string property;
	std::string regex;
	PropertyProvider &provider;
};

class IdentityExpression : public Expression
{
public:
	explicit IdentityExpression(bool value) : value(value) {}
	bool evaluate() override { return value; }

private:
	bool value;
};

enum Associativity
{
	None = 0,
	Left = 1,
	Right = 2
};

struct Operator
{
	const char *token;
	// Higher binds tighter, so a && b || c is evaluated as a && (b || c); the 0 of an opening
	// parenthesis keeps later operators from popping past it.
	int precedence;
	Associativity associativity;
	bool unary;
	// Null for parentheses, which is how applyOperator recognises one left unclosed.
	std::function<bool(bool, bool)> combine;
};

// Built while the program starts and only read afterwards, so rules may be evaluated on any thread.
const Operator kOperators[] = {
    {"!", 10, Right, true, [](bool a, bool) { return !a; }},
    {"||", 8, Left, false, [](bool a, bool b) { return a || b; }},
    {"&&", 5, Left, false, [](bool a, bool b) { return a && b; }},
    {"(", 0, None, false, nullptr},
    {")", 0, None, false, nullptr},
};

std::string unquote(const std::string &text)
{
	if (text.size() < 1 || text.front() != '"' || text.back() != '"')
		return text;
	std::string out;
	for (size_t i = 0; i < text.size(); ++i)
	{
		// Other backslashes stay for the regex: "a\"\d" becomes a"\d.
		if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '"')
		{
			out += '"';
			++i;
			continue;
		}
		out += text[i];
	}
	out.pop_back();
	// A lone quote passes the check at the top and is already gone after pop_back.
	if (!out.empty())
		out.erase(out.begin());
	return out;
}

using Operands = std::vector<std::unique_ptr<Expression>>;

void applyOperator(const Operator &op, Operands &operands)
{
	if (!op.combine)
		throw std::runtime_error("ERROR: Unmatched '(' in rule");
	const size_t needed = op.unary ? 1 : 2;
	if (operands.size() < needed)
		throw std::runtime_error(std::string("ERROR: Missing operand for operator (") + op.token + ")");
	std::unique_ptr<Expression> right = std::move(operands.back());
	operands.pop_back();
	std::unique_ptr<Expression> left;
	if (!op.unary)
	{
		left = std::move(operands.back());
		operands.pop_back();
	}
	bool result;
	if (op.unary)
	{
		result = op.combine(right->evaluate(), false);
	}
	else
	{
		// There is no short circuit: the right side is evaluated, and can throw on a bad regex,
		// even when the left already decides the result.
		bool leftValue = left->evaluate();
		bool rightValue = right->evaluate();
		result = op.combine(leftValue, rightValue);
	}
	operands.push_back(std::make_unique<IdentityExpression>(result));
}

std::vector<std::string> tokenise(const std::string &condition)
{
	std::vector<std::string> tokens;
	re2::StringPiece input(condition);
	std::string token;
	while (RE2::Consume(&input, RE2(kTokenPattern), &token))
		tokens.push_back(token);
	if (tokens.empty())
		throw std::runtime_error("Error parsing tokens");
	return tokens;
}
} // namespace

bool evaluateConditionString(const std::string &condition, PropertyProvider &provider)
{
	const std::vector<std::string> tokens = tokenise(condition);
	RE2::Options quiet;
	quiet.set_log_errors(false);
	RE2 term(kTermPattern, quiet);
	if (!term.ok())
		throw std::runtime_error("Failed to compile base match expression with error: \"" + term.error() + "\"");

	Operands operands;
	std::vector<const Operator *> operators;
	std::string previous = "XSTARTX";
	for (const std::string &token : tokens)
	{
		const Operator *op = nullptr;
		for (const Operator &entry : kOperators)
		{
			if (token == entry.token)
				op = &entry;
		}
		if (op)
		{
			// A term clears previous, so a binary operator or closing parenthesis must follow a
			// term or another closing parenthesis; () and a leading && are refused here.
			if (!previous.empty() && previous != ")" && token != "(" && token != "!")
				throw std::runtime_error("ERROR: Illegal use of binary operator (" + token + ")");
			if (token == "(")
			{
				operators.push_back(op);
			}
			else if (token == ")")
			{
				while (true)
				{
					if (operators.empty())
						throw std::runtime_error("ERROR: Stack error. No matching '('");
					if (std::string(operators.back()->token) == "(")
						break;
					const Operator *top = operators.back();
					operators.pop_back();
					applyOperator(*top, operands);
				}
				operators.pop_back();
			}
			else
			{
				// Equal precedence pops for && and || but not for !, so !!x stacks both and
				// applies the inner one first.
				while (!operators.empty() &&
				       ((op->associativity == Right && operators.back()->precedence > op->precedence) ||
				        (op->associativity == Left && operators.back()->precedence >= op->precedence)))
				{
					const Operator *top = operators.back();
					operators.pop_back();
					applyOperator(*top, operands);
				}
				operators.push_back(op);
			}
			previous = token;
			continue;
		}
		std::string name, value;
		if (!RE2::FullMatch(token, term, &name, &value))
			throw std::runtime_error("ERROR: Unknown, invalid, or unexpected token: \"" + token + "\"");
		operands.push_back(std::make_unique<PropertyMatchingRuleExpression>(unquote(name), unquote(value), provider));
		previous.clear();
	}
	while (!operators.empty())
	{
		const Operator *top = operators.back();
		operators.pop_back();
		applyOperator(*top, operands);
	}
	// Two terms with no operator between them leave two operands.
	if (operands.size() != 1)
		throw std::runtime_error("ERROR: Result stack has " + std::to_string(operands.size()) +
		                         " elements after evaluation. Should be 1.");
	// A condition that is a single bare term is first evaluated here.
	return operands.front()->evaluate();
}
} // namespace PropertyMatcher
