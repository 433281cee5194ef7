// The design library's tables: one row a member of an enum, each row naming
// its enumerator in `id`, so that a row left out or out of place fails to
// compile (static_assert(isTableOf<COUNT>(rows), ...)) instead of being a
// null pointer at run time; and the one lookup of a row by its name.
#ifndef POLEZO_DESIGN_TABLE_H
#define POLEZO_DESIGN_TABLE_H

#include <cstddef>
#include <cstring>
#include <string>

// One row for each of the count enumerators, row i naming enumerator i.
template <size_t count, typename Row, size_t n>
constexpr bool isTableOf(const Row (&rows)[n])
{
    if (n != count)
        return false;
    for (size_t i = 0; i < n; i++)
        if ((size_t)rows[i].id != i)
            return false;
    return true;
}

// The row called name among the first `among` rows: 1 and its enumerator in
// *id, or 0 when none is.
template <typename Row, size_t n, typename Id>
int idNamed(const Row (&rows)[n], const char *name, Id *id, size_t among = n)
{
    for (size_t i = 0; i < among && i < n; i++)
        if (strcmp(rows[i].name, name) == 0) {
            *id = rows[i].id;
            return 1;
        }
    return 0;
}

// The name of the row of id, or none for an id that has no row.
template <typename Row, size_t n, typename Id>
const char *nameOf(const Row (&rows)[n], Id id, const char *none)
{
    return (long)id >= 0 && (size_t)id < n ? rows[id].name : none;
}

// The rows' names in order: "a, b or c" with sep ", " and last " or ".
template <typename Row, size_t n>
std::string joinNames(const Row (&rows)[n], const char *sep, const char *last, int (*keep)(const Row &) = nullptr)
{
    std::string list;
    size_t kept = 0, count = 0;
    for (size_t i = 0; i < n; i++)
        count += !keep || keep(rows[i]);
    for (size_t i = 0; i < n; i++) {
        if (keep && !keep(rows[i]))
            continue;
        if (kept)
            list += kept + 1 == count ? last : sep;
        list += rows[i].name;
        kept++;
    }
    return list;
}

#endif
