#pragma once

// The working objects of the patch scramble: one ColorEntry per patch of an
// area laid out as a grid, ColorGaps shared by neighbouring cells (white paper
// stands for every cell outside the grid), a min-heap whose nodes write their
// position back into their entry, a counted array and pools that allocate all
// entries and gaps of an attempt at once.

#include <climits>
#include <cstddef>
#include <memory>

struct IntPos { int x; int y; };
struct IntSize { int width; int height; };
struct IntRect { int x; int y; int width; int height; };
constexpr int kUndefinedInt = INT_MIN;

enum RelativePosition { PositionUp = 0, PositionRight = 1, PositionDown = 2, PositionLeft = 3 };

template <typename T> class Array;
template <typename T> class PointerPool;
template <typename V, typename K> class MinBackHeap;
class ColorGap;

class ColorEntry
{
public:
    enum Status : unsigned { StatusColor = 0, StatusWhite = 1, StatusFixedWhite = 2, StatusExcluded = 3 };

    // White paper: every neighbour outside the grid.
    static ColorEntry whitePatch;

    void init(const float* lab);
    void initAsWhite(bool fixed);
    void initGaps();
    void renewGaps(PointerPool<ColorGap>* pool, IntPos pos, IntRect rect, const Array<ColorEntry*>& entries);
    static ColorEntry* getColorEntry(IntPos pos, IntRect rect, const Array<ColorEntry*>& entries);
    void recomputeDe(bool vertical, bool horizontal);
    void reenterHeap(MinBackHeap<ColorEntry*, float>* heap);
    ColorEntry* getNeighbor(RelativePosition direction) const;
    ColorGap* getGap(RelativePosition direction) const { return gaps[direction]; }
    unsigned getStatus() const { return status; }
    static void getWhite(float* lab);
    static float computeSqDe(const float* lab1, const float* lab2);
    static float computeSqDLStar(const float* lab1, const float* lab2);

    unsigned status = StatusExcluded;
    float lab[3] = {};
    float srgb[3] = {};
    float de = 0;
    ColorGap* gaps[4] = {};
    int position = 0;
    unsigned long long heapIndex = 0;
    int source = 0;
};

class ColorGap
{
public:
    void compute();

    int vertical = 0;
    ColorEntry* first = nullptr;
    ColorEntry* second = nullptr;
    float sqDe = 0;
};

// A reference-counted buffer.
class MultiRefObject
{
public:
    virtual ~MultiRefObject() = default;
    int references = 1;
};

template <typename T>
class Array
{
public:
    struct ArrayStorage : MultiRefObject
    {
        ~ArrayStorage() override
        {
            if (owns)
                delete[] buffer;
        }
        T* buffer = nullptr;
        bool owns = false;
    };

    Array() = default;
    ~Array() { release(); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    void init(unsigned long long n)
    {
        release();
        if (n == 0)
            return;
        storage = new ArrayStorage;
        storage->buffer = new T[n]();
        storage->owns = true;
        elements = storage->buffer;
        count = n;
    }
    T& operator[](unsigned long long i) { return elements[i]; }
    const T& operator[](unsigned long long i) const { return elements[i]; }
    unsigned long long size() const { return count; }

private:
    void release()
    {
        if (storage && --storage->references == 0)
            delete storage;
        storage = nullptr;
        elements = nullptr;
        count = 0;
    }

    ArrayStorage* storage = nullptr;
    T* elements = nullptr;
    unsigned long long count = 0;
};

template <typename T>
class PointerPool
{
public:
    void init(unsigned long long n)
    {
        objects.reset(n ? new T[n] : nullptr);
        free.reset(n ? new T*[n] : nullptr);
        for (unsigned long long i = 0; i < n; ++i)
            free[i] = &objects[i];
        capacity = n;
        available = n;
    }
    // Objects are never given back; null once the pool is used up.
    T* take() { return available ? free[--available] : nullptr; }

private:
    std::unique_ptr<T[]> objects;
    std::unique_ptr<T*[]> free;
    unsigned long long capacity = 0;
    unsigned long long available = 0;
};

// A 1-based binary min-heap; every node that moves rewrites its value's
// position through the node's back pointer.
template <typename V, typename K>
class MinBackHeap
{
public:
    struct Node
    {
        K key;
        V value;
        unsigned long long* back;
    };

    explicit MinBackHeap(unsigned long long entries)
        : nodes(new Node[entries + 1])
    {
    }

    unsigned long long size() const { return count; }
    const Node& top() const { return nodes[1]; }

    void insert(K key, V value, unsigned long long* back)
    {
        unsigned long long pos = ++count;
        while (pos > 1 && nodes[pos / 2].key > key) {
            Place(pos, nodes[pos / 2]);
            pos /= 2;
        }
        Place(pos, Node { key, value, back });
    }

    void updateKey(unsigned long long pos, K key)
    {
        if (pos == 0 || pos > count || nodes[pos].key == key)
            return;
        Node node = nodes[pos];
        const bool smaller = key < node.key;
        node.key = key;
        if (smaller) {
            while (pos > 1 && nodes[pos / 2].key > key) {
                Place(pos, nodes[pos / 2]);
                pos /= 2;
            }
        } else {
            pos = moveup(key, pos);
        }
        Place(pos, node);
    }

    // Moves the hole at pos towards the leaves for a node with this key.
    unsigned long long moveup(K key, unsigned long long pos)
    {
        while (2 * pos <= count) {
            const unsigned long long left = 2 * pos;
            if (left + 1 > count) {
                if (key > nodes[left].key) {
                    Place(pos, nodes[left]);
                    pos = left;
                }
                break;
            }
            const unsigned long long child = nodes[left + 1].key <= nodes[left].key ? left + 1 : left;
            if (!(key > nodes[child].key))
                break;
            Place(pos, nodes[child]);
            pos = child;
        }
        return pos;
    }

private:
    void Place(unsigned long long pos, const Node& node)
    {
        nodes[pos] = node;
        *node.back = pos;
    }

    std::unique_ptr<Node[]> nodes;
    unsigned long long count = 0;
};
