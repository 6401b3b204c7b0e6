#pragma once

// The chain of fixed-size blocks in which the connection layer copies and
// queues frames. A chain is referred to by its first node; every node but the
// last is full.

#define COMMON_DATA_CHAIN_SIZE 5120

struct CommonDataChain {
    CommonDataChain* next;
    char data[COMMON_DATA_CHAIN_SIZE];
    int length;
};

// A zero-filled node, or null when memory is short.
CommonDataChain* CommonDataChain_New();
// Appends one byte, adding a node when all are full. 0, or -1 for a null node
// or no memory.
int CommonDataChain_PutByte(CommonDataChain* node, char byte);
// Appends length bytes after what the chain holds. 0, or -1 for a null node,
// null data, a negative length, no memory, or a length above
// COMMON_DATA_CHAIN_SIZE (logged and printed).
int CommonDataChain_Fill(CommonDataChain* node, const char* data, int length);
// Fill with a zero-terminated text (terminator not included); -1 for null.
int CommonDataChain_FillText(CommonDataChain* node, const char* text);
// A new chain with the same nodes, lengths and bytes; null for null or no memory.
CommonDataChain* CommonDataChain_Copy(const CommonDataChain* node);
// The sum of the nodes' lengths; 0 for null.
int CommonDataChain_TotalLength(const CommonDataChain* node);
// Frees every node of the chain; null is ignored.
void CommonDataChain_Free(CommonDataChain* node);
