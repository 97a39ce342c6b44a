// Script API diagnostics.
#include "script/api/apidebug.h"

#include "lib/netplay/netplayer.h"
#include "script/api/scriptcheck.h"
#include "src/comms/console.h"

#include <cstdio>

namespace vxapi
{
namespace
{
// The texts with one space before each, none before the first while the text is still empty.
std::string joined(const va_list_treat_as_strings &texts)
{
	std::string result;
	for (const std::string &text : texts.strings)
	{
		if (!result.empty())
		{
			result += ' ';
		}
		result += text;
	}
	return result;
}
} // namespace

void dump(const execution_context &context, va_list_treat_as_strings texts)
{
	std::string line;
	for (size_t i = 0; i < texts.strings.size(); ++i)
	{
		line += (i ? " " : "") + texts.strings[i];
	}
	line += "\n";
	context.ownerInstance()->dumpScriptLog(line);
}

void debugOutputStrings(const execution_context &, va_list_treat_as_strings texts)
{
	for (size_t i = 0; i < texts.strings.size(); ++i)
	{
		if (i)
		{
			std::fputc(' ', stderr);
		}
		std::fputs(texts.strings[i].c_str(), stderr);
	}
	std::fputc('\n', stderr);
}

bool console(const execution_context &context, va_list_treat_as_strings texts)
{
	if (context.player() == static_cast<int>(selectedPlayer))
	{
		addConsoleMessage(joined(texts), 2, -1);
	}
	return true;
}

void hackAssert(const execution_context &context, bool condition, va_list_treat_as_strings texts)
{
	if (condition)
	{
		return;
	}
	context.reportScriptError(joined(texts).c_str(), __LINE__, "hackAssert");
}

const BASE_OBJECT *hackGetObj(const execution_context &context, int type, int player, int id)
{
	SCRIPT_CHECK_PLAYER(context, nullptr);
	return objectFromTypeAndId(type, id, player);
}
} // namespace vxapi
