// String tables kept in a treap, and their file parser.
#include "lib/framework/strres.h"

#include "lib/framework/debug.h"
#include "lib/framework/file.h"
#include "lib/framework/i18n.h"
#include "lib/framework/lexer_input.h"
#include "lib/framework/textlexer.h"

#include <physfs.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Loads identifier and text pairs from a file into a binary search tree and looks them up by
// identifier. strresLoad opens the file, strres_parse takes tokens from a TextLexer, and each pair
// goes through strresStoreString to treapAdd, which copies it into a node. Nodes are ordered by
// key and, at the same time, form a heap on a random priority, which keeps the tree shallow on
// average even when keys arrive sorted. Running out of memory or repeating an identifier aborts
// the program, while a malformed file only makes the load fail.
struct TreapNode
{
	const char *key;
	// No child has a smaller priority than its parent, so the smallest is at the root.
	int priority;
	const char *value;
	TreapNode *left;
	TreapNode *right;
	// key and value follow in the same allocation
};

// Null until strresCreateGlobalTable runs.
StringTable *globalStringTable = nullptr;

namespace
{
// Gives strres_error, which receives only a message, the line and token to report. It points at a
// local of strres_parse and must be reset before that returns.
const TextLexer *currentStringLexer = nullptr;

void strres_error(const char *message)
{
	const std::string text = currentStringLexer ? currentStringLexer->tokenText() : std::string();
	debug(LOG_ERROR, "STRRES file parse error:\n%s at line %d\nText: '%s'", message,
	      currentStringLexer ? currentStringLexer->line() : 0, text.c_str());
}

// Needs a left child. The child's right subtree holds keys between the two nodes, so moving it
// under node keeps the key order.
TreapNode *rotateRight(TreapNode *node)
{
	TreapNode *child = node->left;
	node->left = child->right;
	child->right = node;
	return child;
}

TreapNode *rotateLeft(TreapNode *node)
{
	TreapNode *child = node->right;
	node->right = child->left;
	child->left = node;
	return child;
}

// Descends by key, then rotates on the way back up while the new node has the smaller priority.
// With root "b" at priority 5, adding "a" at 2 puts it on the left, then rotates it to the root
// with "b" as its right child. Callers must store the returned root.
TreapNode *insert(TreapNode *root, TreapNode *node)
{
	if (root == nullptr)
	{
		return node;
	}
	if (strcmp(node->key, root->key) < 0)
	{
		root->left = insert(root->left, node);
		if (root->left->priority < root->priority)
		{
			root = rotateRight(root);
		}
	}
	else
	{
		root->right = insert(root->right, node);
		if (root->right->priority < root->priority)
		{
			root = rotateLeft(root);
		}
	}
	return root;
}

// Children go first because their pointers are in the node; key and value are freed with it.
void destroyNodes(TreapNode *node)
{
	if (node == nullptr)
	{
		return;
	}
	destroyNodes(node->left);
	destroyNodes(node->right);
	free(node);
}

// Entries: identifier then "text" or _("text"). Returns the parse result.
int strres_parse(StringTable *table, LexerInput &input)
{
	// The false argument makes the lexer skip "", so an identifier followed by "" is paired with
	// whatever token comes next.
	TextLexer lexer(input, false, strres_error);
	const TextLexer *previousLexer = currentStringLexer;
	currentStringLexer = &lexer;
	// Every return passes through here so that currentStringLexer never outlives the lexer.
	auto finish = [&](int result)
	{
		currentStringLexer = previousLexer;
		return result;
	};
	auto syntaxError = [&]()
	{
		strres_error(dgettext("bison-runtime", "syntax error"));
		return finish(1);
	};

	int entries = 0;
	for (LexToken id = lexer.next();; id = lexer.next())
	{
		if (id.kind == LexToken::End)
		{
			// A file without a single entry counts as a syntax error.
			return entries > 0 ? finish(0) : syntaxError();
		}
		if (id.kind != LexToken::Word)
		{
			return syntaxError();
		}
		LexToken text = lexer.next();
		std::string value;
		if (text.kind == LexToken::QuotedText)
		{
			value = text.text;
		}
		else if (text.kind == LexToken::Char && text.text == "_")
		{
			const LexToken open = lexer.next();
			// The text is read only once "(" has been confirmed, and replaces the "_" token.
			if (open.kind != LexToken::Char || open.text != "(" || (text = lexer.next()).kind != LexToken::QuotedText)
			{
				return syntaxError();
			}
			const LexToken close = lexer.next();
			if (close.kind != LexToken::Char || close.text != ")")
			{
				return syntaxError();
			}
			// Translation happens at load time, so the table keeps the language that was active
			// then.
			value = gettext(text.text.c_str());
		}
		else
		{
			return syntaxError();
		}
		// Entries stored before a later error stay in the table.
		if (!strresStoreString(table, id.text.c_str(), value.c_str()))
		{
			return finish(1);
		}
		++entries;
	}
}
} // namespace

TREAP *treapCreate()
{
	auto *treap = static_cast<TREAP *>(malloc(sizeof(TREAP)));
	if (treap == nullptr)
	{
		debug(LOG_FATAL, "treapCreate: Out of memory");
		abort();
	}
	*treap = nullptr;
	return treap;
}

// Puts node, key and value in one block, so one free releases them all. For "ID" and "Hi" the
// lengths are 3 and 3 with their NULs, and the value starts 3 bytes after the key. Duplicates are
// not checked here.
bool treapAdd(TREAP *treap, const char *key, const char *value)
{
	const size_t keyLength = strlen(key) + 1;
	const size_t valueLength = strlen(value) + 1;
	auto *node = static_cast<TreapNode *>(malloc(sizeof(TreapNode) + keyLength + valueLength));
	if (node == nullptr)
	{
		debug(LOG_FATAL, "treapAdd: Out of memory");
		abort();
	}
	char *storage = reinterpret_cast<char *>(node + 1);
	memcpy(storage, key, keyLength);
	memcpy(storage + keyLength, value, valueLength);
	node->key = storage;
	node->value = storage + keyLength;
	node->priority = rand();
	node->left = nullptr;
	node->right = nullptr;
	*treap = insert(*treap, node);
	return true;
}

// The result points into the node and is valid until treapDestroy; an unknown key gives null.
const char *treapFind(const TREAP *treap, const char *key)
{
	ASSERT_OR_RETURN(nullptr, treap != nullptr, "Invalid treap pointer!");
	for (const TreapNode *node = *treap; node != nullptr;)
	{
		const int order = strcmp(key, node->key);
		if (order == 0)
		{
			return node->value;
		}
		node = order < 0 ? node->left : node->right;
	}
	return nullptr;
}

void treapDestroy(TREAP *treap)
{
	ASSERT_OR_RETURN(, treap != nullptr, "Invalid treap pointer!");
	destroyNodes(*treap);
	free(treap);
}

StringTable *strresCreate()
{
	auto *table = new (std::nothrow) StringTable;
	if (table == nullptr)
	{
		debug(LOG_FATAL, "strresCreate: Out of memory");
		abort();
	}
	table->psTreap = treapCreate();
	return table;
}

void strresFree(StringTable *table)
{
	if (table == nullptr)
	{
		return;
	}
	treapDestroy(table->psTreap);
	delete table;
}

bool strresStoreString(StringTable *table, const char *id, const char *text)
{
	// Identifiers must be unique across all files loaded into the same table.
	if (treapFind(table->psTreap, id) != nullptr)
	{
		debug(LOG_FATAL, "Duplicate string for id: \"%s\"", id);
		abort();
	}
	return treapAdd(table->psTreap, id, text);
}

const char *strresGetString(const StringTable *table, const char *id)
{
	ASSERT_OR_RETURN(nullptr, table != nullptr, "Invalid string table");
	return treapFind(table->psTreap, id);
}

bool strresLoad(StringTable *table, const char *fileName)
{
	LexerInput input{};
	input.type = LEXINPUT_PHYSFS;
	input.input.physfsfile = vxOpenReadStream(fileName);
	if (debugPartEnabled[LOG_VX])
	{
		const char *realDir = PHYSFS_getRealDir(fileName);
		debug(LOG_VX, "Reading...[directory %s] %s", realDir ? realDir : "", fileName);
	}
	if (input.input.physfsfile == nullptr)
	{
		debug(LOG_ERROR, "strresLoadFile: PHYSFS_openRead(\"%s\") failed with error: %s\n", fileName,
		      PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
		return false;
	}
	const int result = strres_parse(table, input);
	// The lexer has read the whole stream by now, and the stream is released whether or not
	// parsing succeeded.
	input.input.physfsfile->destroy(input.input.physfsfile);
	return result == 0;
}

bool strresCreateGlobalTable()
{
	globalStringTable = strresCreate();
	return globalStringTable != nullptr;
}
