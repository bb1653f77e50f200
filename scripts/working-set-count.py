#!/usr/bin/env python3
"""Reads a valgrind lackey trace (--trace-mem=yes) of
palimpsester_working_set_probe on stdin: two rounds of a block of the first
instance and one of the second, each block between two marks. Prints the
64-byte lines of data that the last round's blocks touched (read, written,
in all); the second's lines that the first had not touched, which each
further instance brings into the cache; and the second's lines that its own
block of the round before had not touched, which come from further away than
a cache that holds one round of all instances. Both sets are sorted by the
size of the second instance's allocation they lie in (the probe's
ALLOCATIONS file, the argument). A mark in the trace is four one-byte loads
at offsets 0, 7, 13 and 29 of a 64-byte line."""
import bisect
import collections
import sys

SIGNATURE = (0, 7, 13, 29)


def main():
    recent = []          # the last four one-byte loads, as addresses
    marker_lines = set()
    marks = 0
    blocks = [None] * 4  # per round and instance: (read lines, written lines)
    current = None
    for line in sys.stdin:
        # Data accesses only: " L", " S" and " M" lines; instruction
        # fetches ("I") and valgrind's own lines are passed over.
        if len(line) < 4 or line[0] != " ":
            continue
        kind = line[1]
        address, _, size = line[3:].strip().partition(",")
        address = int(address, 16)
        size = int(size)
        if kind == "L" and size == 1:
            recent = (recent + [address])[-4:]
            if len(recent) == 4 and recent[0] % 64 == 0 and tuple(a - recent[0] for a in recent) == SIGNATURE:
                marker_lines.add(recent[0] // 64)
                if current is not None:
                    blocks[marks // 2] = current
                    current = None
                else:
                    current = (set(), set())
                marks += 1
                recent = []
                continue
        if current is None:
            continue
        first, last = address // 64, (address + max(1, size) - 1) // 64
        for l in range(first, last + 1):
            if kind in "LM":
                current[0].add(l)
            if kind in "SM":
                current[1].add(l)
    if marks != 8 or None in blocks:
        sys.exit("working-set: the trace does not hold the eight marks of the probe (%d found)" % marks)
    # The marks' own accesses are not the blocks'.
    blocks = [(r - marker_lines, w - marker_lines) for r, w in blocks]
    lines = [r | w for r, w in blocks]
    for i, (r, w) in enumerate(blocks[2:]):
        touched = lines[2 + i]
        print("instance %d: %d lines (%d kB): %d read, %d written" % (i + 1, len(touched), len(touched) * 64 // 1024, len(r), len(w)))

    allocations = []
    with open(sys.argv[1]) as listing:
        for entry in listing:
            address, size = entry.split()
            allocations.append((int(address, 16), int(size)))
    allocations.sort()
    starts = [a for a, _ in allocations]

    def by_allocation(new):
        by_size = collections.Counter()
        for line in new:
            at = bisect.bisect_right(starts, line * 64 + 63) - 1
            if at >= 0 and allocations[at][0] + allocations[at][1] > line * 64:
                by_size[allocations[at][1]] += 1
            else:
                by_size[None] += 1
        for size, count in sorted(by_size.items(), key=lambda item: -item[1])[:8]:
            where = "elsewhere (no allocation of its own)" if size is None else "in allocations of %d bytes" % size
            print("  %4d lines %s" % (count, where))

    new = lines[3] - lines[2]
    print("the second brings %d lines (%d kB) the first had not touched" % (len(new), len(new) * 64 // 1024))
    by_allocation(new)
    new = lines[3] - lines[1]
    print("the second touches %d lines (%d kB) its block of the round before had not" % (len(new), len(new) * 64 // 1024))
    by_allocation(new)


main()
