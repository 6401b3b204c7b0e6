/*
 * Expands the kind list into one static row per kind, shared-group kinds included, and hands out
 * the whole table or looks up one kind.
 */
#include "KYVMsgKind.h"

#include <algorithm>
#include <iterator>

namespace {

#define KYV_KIND(k, T, rule, aux) {k, #T, rule, aux},
#define KYV_KIND_SHARED(k, group, T, rule, aux) {k, #T, rule, aux},
const KYVMsgKindInfo kKindTable[] = {
#include "KYVMsgKindList.inc"
};
#undef KYV_KIND
#undef KYV_KIND_SHARED

} // namespace

const KYVMsgKindInfo* KYVMsgKindTable(int* count)
{
    if (count)
        *count = static_cast<int>(std::size(kKindTable));
    return kKindTable;
}

const KYVMsgKindInfo* FindMsgKind(int kind)
{
    const KYVMsgKindInfo* end = std::end(kKindTable);
    // The binary search requires rows ascending by kind; a kind missing from the table yields
    // null.
    const KYVMsgKindInfo* row = std::lower_bound(
        std::begin(kKindTable), end, kind,
        [](const KYVMsgKindInfo& info, int k) { return info.kind < k; });
    return (row != end && row->kind == kind) ? row : nullptr;
}
