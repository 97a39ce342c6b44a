// String tables: identifier → text, loaded from files whose texts may be marked for translation.
#pragma once

struct TreapNode;
typedef TreapNode *TREAP;

struct StringTable
{
	TREAP *psTreap;
};

extern StringTable *globalStringTable;

StringTable *strresCreate();
void strresFree(StringTable *table);
bool strresLoad(StringTable *table, const char *fileName);
bool strresStoreString(StringTable *table, const char *id, const char *text);
const char *strresGetString(const StringTable *table, const char *id);
bool strresCreateGlobalTable();

TREAP *treapCreate();
bool treapAdd(TREAP *treap, const char *key, const char *value);
const char *treapFind(const TREAP *treap, const char *key);
void treapDestroy(TREAP *treap);
