/*
 * Keeps a byte stream in a singly linked chain of calloc'd blocks, named by its head node. Appends
 * go to the last node, found by walking from the head, and spill into a new node once it holds
 * COMMON_DATA_CHAIN_SIZE bytes. Copying, measuring and freeing each walk the whole chain.
 */
#include "CommonDataChain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Log.h"

CommonDataChain* CommonDataChain_New()
{
    return static_cast<CommonDataChain*>(calloc(1, sizeof(CommonDataChain)));
}

namespace {
CommonDataChain* LastNode(CommonDataChain* node)
{
    while (node->next)
        node = node->next;
    return node;
}
}  // namespace

int CommonDataChain_PutByte(CommonDataChain* node, char byte)
{
    if (!node)
        return -1;
    // Skips full nodes and stops at the first node with room, or at the last node.
    while (node->length >= COMMON_DATA_CHAIN_SIZE && node->next)
        node = node->next;
    if (node->length >= COMMON_DATA_CHAIN_SIZE) {
        CommonDataChain* added = CommonDataChain_New();
        if (!added)
            return -1;
        node->next = added;
        node = added;
    }
    node->data[node->length++] = byte;
    return 0;
}

int CommonDataChain_Fill(CommonDataChain* node, const char* data, int length)
{
    if (!node)
        return -1;
    // One call takes at most one block's worth of bytes. This test comes before the
    // negative-length test, so an over-long request is always logged.
    if (length > COMMON_DATA_CHAIN_SIZE) {
        Log_Info("COMMON_DATA_CHAIN_SIZE < %d Have full", length);
        printf("COMMON_DATA_CHAIN_SIZE < %d Have full\n", length);
        return -1;
    }
    if (length < 0 || (!data && length > 0))
        return -1;
    CommonDataChain* last = LastNode(node);
    while (length > 0) {
        // Example: the last node holds 5000 bytes and a fill of 300 arrives. The first pass puts
        // 120 there, then this adds a node and the next pass puts the other 180 in it.
        if (last->length >= COMMON_DATA_CHAIN_SIZE) {
            CommonDataChain* added = CommonDataChain_New();
            if (!added)
                return -1;
            last->next = added;
            last = added;
        }
        int room = COMMON_DATA_CHAIN_SIZE - last->length;
        int part = length < room ? length : room;
        memcpy(last->data + last->length, data, static_cast<size_t>(part));
        last->length += part;
        data += part;
        length -= part;
    }
    return 0;
}

int CommonDataChain_FillText(CommonDataChain* node, const char* text)
{
    if (!text)
        return -1;
    size_t length = strlen(text);
    // A text too long for an int is refused the same way as any over-long fill.
    return CommonDataChain_Fill(node, text, length > static_cast<size_t>(COMMON_DATA_CHAIN_SIZE) ? COMMON_DATA_CHAIN_SIZE + 1
                                                                                               : static_cast<int>(length));
}

CommonDataChain* CommonDataChain_Copy(const CommonDataChain* node)
{
    CommonDataChain* head = nullptr;
    // tail points at the link to set next: first head, then each copy's next. This keeps the nodes
    // in order without a second walk.
    CommonDataChain** tail = &head;
    for (; node; node = node->next) {
        CommonDataChain* copy = CommonDataChain_New();
        if (!copy) {
            // A failed allocation frees the nodes copied so far, so the caller gets null and
            // nothing leaks.
            CommonDataChain_Free(head);
            return nullptr;
        }
        // Copies the whole block, unused bytes included, not just length bytes.
        memcpy(copy->data, node->data, sizeof copy->data);
        copy->length = node->length;
        *tail = copy;
        tail = &copy->next;
    }
    return head;
}

int CommonDataChain_TotalLength(const CommonDataChain* node)
{
    int total = 0;
    for (; node; node = node->next)
        total += node->length;
    return total;
}

void CommonDataChain_Free(CommonDataChain* node)
{
    while (node) {
        CommonDataChain* next = node->next;
        free(node);
        node = next;
    }
}
