/*
 * Splits a table's lines (the titles, then the rows, then the footer) into blocks of 1024 and
 * passes each block through a writer's steps. TLineReader fills a block's cells, a worker thread
 * runs `format` on it, and one ordering thread runs `ordered` on the blocks strictly by number.
 * TBlockPipeline cycles a fixed set of blocks through three collections guarded by one mutex: free
 * slots taken by the calling thread, numbered work taken by workers, and made blocks indexed by
 * number for the ordering thread. The first exception from any step wakes every thread and is
 * rethrown on the calling thread once all threads are joined. With one block or too few cores, the
 * steps run on the calling thread instead.
 */
#include "common/TableFilesBlocks.h"

#include "common/DisplayText.h"
#include "common/NumberType.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace lanhe {
namespace {

// Lines a block: enough that handing a block on costs little beside making it, few enough that
// the blocks in flight take little memory.
constexpr int BlockLines = 1024;
// Worker threads at most, beside the one numbering the blocks and the one taking them in order.
constexpr unsigned MaxWorkers = 6;

// The table's lines as blocks of cells; several threads read their blocks at once.
class TLineReader
{
public:
    // Cells taken here point into m_titles and table.footer, so the reader and the table must
    // outlive every block holding them; m_titles is declared before m_titleCells so it exists when
    // they are taken.
    explicit TLineReader(const TExportTable& table)
        : m_table(table), m_titles(table.titles.cbegin(), table.titles.cend()), m_lines(LineCount(table))
    {
        for (const QVariant& title : m_titles)
            m_titleCells.push_back(TExportCell::Of(title));
        for (const QVariant& sum : table.footer)
            m_footerCells.push_back(TExportCell::Of(sum));
        // Pads the footer cells with Nulls up to one per column, or cuts them, so copying
        // `columns` cells never reads past the end.
        m_footerCells.resize(m_titles.size());
    }

    int Lines() const { return m_lines; }
    int Blocks() const { return (m_lines + BlockLines - 1) / BlockLines; }

    void Fill(TLineBlock& block, int index, bool readCells) const
    {
        const int columns = int(m_titles.size());
        block.index = index;
        block.firstLine = index * BlockLines;
        block.lineCount = std::min(BlockLines, m_lines - block.firstLine);
        block.columns = columns;
        // With readCells false only the line numbers are set, and the cells stay as an earlier use
        // of the block left them.
        if (!readCells)
            return;
        block.cells.resize(size_t(block.lineCount) * size_t(columns));
        TExportCell* at = block.cells.data();
        for (int line = block.firstLine; line < block.firstLine + block.lineCount; ++line, at += columns) {
            if (line == 0) {
                std::copy_n(m_titleCells.data(), columns, at);
            } else if (line <= m_table.rowCount) {
                // Resets every cell to Null first, as the row callback may leave columns unset and
                // the block may still hold another block's cells.
                std::fill_n(at, columns, TExportCell());
                m_table.row(line - 1, at);
            } else {
                std::copy_n(m_footerCells.data(), columns, at);
            }
        }
    }

private:
    const TExportTable& m_table;
    const std::vector<QVariant> m_titles;
    std::vector<TExportCell> m_titleCells;
    std::vector<TExportCell> m_footerCells;   // a Null past the footer's values
    const int m_lines;
};

// The blocks in flight: numbered here, read and made on the workers, taken in order on one more
// thread.
class TBlockPipeline
{
public:
    // m_formatted holds one entry per block, null until that block is made. The threads start
    // here, after every member is set, and wait on the empty work queue until Run numbers blocks.
    TBlockPipeline(const TLineReader& reader, const TLineBlockSteps& steps, unsigned workers)
        : m_reader(reader), m_steps(steps), m_formatted(size_t(reader.Blocks()), nullptr)
    {
        // Two blocks a worker keep every worker busy while the ordered step takes its block.
        for (unsigned i = 0; i < 2 * workers + 2; ++i) {
            m_slots.push_back(steps.make());
            m_free.push_back(m_slots.back().get());
        }
        for (unsigned i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { Work(); });
        m_threads.emplace_back([this] { TakeInOrder(); });
    }

    void Run()
    {
        for (int b = 0; b < m_reader.Blocks(); ++b) {
            TLineBlock* block = nullptr;
            {
                std::unique_lock lock(m_mutex);
                // Waits until the ordering thread hands back a slot, so at most 2*workers+2 blocks
                // are in flight at any time.
                m_slotFree.wait(lock, [this] { return !m_free.empty() || m_error; });
                if (m_error)
                    break;
                block = m_free.front();
                m_free.pop_front();
            }
            block->index = b;
            {
                const std::lock_guard lock(m_mutex);
                m_work.push_back(block);
            }
            m_workAdded.notify_one();
        }
        {
            const std::lock_guard lock(m_mutex);
            // Set under the lock before notify_all, so every idle worker sees it and returns once
            // the work queue is empty.
            m_readingDone = true;
        }
        m_workAdded.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        // The rethrow comes only after the join, as the threads use this object's members.
        if (m_error)
            std::rethrow_exception(m_error);
    }

private:
    void Work()
    {
        for (;;) {
            TLineBlock* block = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_workAdded.wait(lock, [this] { return !m_work.empty() || m_readingDone || m_error; });
                // On an error a worker leaves at once, even with work queued; otherwise it leaves
                // only when reading is done and the queue is drained.
                if (m_error || m_work.empty())
                    return;
                block = m_work.front();
                m_work.pop_front();
            }
            try {
                m_reader.Fill(*block, block->index, m_steps.readCells);
                m_steps.format(*block);
            } catch (...) {
                Fail(std::current_exception());
                return;
            }
            bool awaited = false;
            {
                const std::lock_guard lock(m_mutex);
                m_formatted[size_t(block->index)] = block;
                // m_awaited is read under the same lock that the ordering thread sets it under. A
                // block made before it is awaited is found by that thread's wait predicate, and
                // one made after it is signalled, so no wakeup is lost.
                awaited = size_t(block->index) == m_awaited;
            }
            // The ordered step is woken only for the block it waits for.
            if (awaited)
                m_blockFormatted.notify_one();
        }
    }

    void TakeInOrder()
    {
        for (size_t b = 0; b < m_formatted.size(); ++b) {
            TLineBlock* block = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_awaited = b;
                // If blocks 2 and 3 are made before block 1, this wait is not woken by them. They
                // stay in m_formatted until b reaches them, and then the predicate holds at once.
                m_blockFormatted.wait(lock, [&] { return m_formatted[b] || m_error; });
                if (m_error)
                    return;
                block = m_formatted[b];
            }
            try {
                m_steps.ordered(*block);
            } catch (...) {
                Fail(std::current_exception());
                return;
            }
            {
                const std::lock_guard lock(m_mutex);
                // The slot is reused only after `ordered` has moved out what it keeps. Its entry
                // in m_formatted is never read again, since b only grows.
                m_free.push_back(block);
            }
            m_slotFree.notify_one();
        }
    }

    void Fail(std::exception_ptr error)
    {
        {
            const std::lock_guard lock(m_mutex);
            // Only the first error is kept, and later ones are dropped.
            if (!m_error)
                m_error = std::move(error);
        }
        // All three conditions are signalled so that a thread waiting on any of them rechecks
        // m_error and leaves.
        m_slotFree.notify_all();
        m_workAdded.notify_all();
        m_blockFormatted.notify_all();
    }

    const TLineReader& m_reader;
    const TLineBlockSteps& m_steps;
    std::vector<std::unique_ptr<TLineBlock>> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_slotFree, m_workAdded, m_blockFormatted;
    std::deque<TLineBlock*> m_free;
    std::deque<TLineBlock*> m_work;           // numbered, not yet read and made
    std::vector<TLineBlock*> m_formatted;   // by block number, once made
    size_t m_awaited = 0;                    // the block the ordered step takes next
    bool m_readingDone = false;
    std::exception_ptr m_error;
    std::vector<std::thread> m_threads;
};

unsigned Workers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // Leaves two cores for the calling and ordering threads. 8 cores give 6 workers and 4 give 2,
    // while 2 or fewer give 0, as does 0 when hardware_concurrency cannot tell.
    return cores > 2 ? std::min(MaxWorkers, cores - 2) : 0;
}

} // namespace

TExportCell TExportCell::Of(const QVariant& value)
{
    TExportCell cell;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::QString:
        cell.kind = TKind::Text;
        // The cell points into the variant's own storage, so the variant must stay alive and
        // unchanged while the cell is used; Real and Whole values are copied instead.
        cell.text = static_cast<const QString*>(value.constData());
        break;
    case QMetaType::Double:
        cell.kind = TKind::Real;
        cell.real = *static_cast<const double*>(value.constData());
        break;
    case QMetaType::Int:
        cell.kind = TKind::Whole;
        cell.whole = *static_cast<const int*>(value.constData());
        break;
    case QMetaType::LongLong:
        cell.kind = TKind::Whole;
        cell.whole = *static_cast<const qlonglong*>(value.constData());
        break;
    default:
        cell.kind = TKind::Value;
        // Any other type, such as a date or a bool, keeps a pointer to the variant itself and is
        // turned into text only when written.
        cell.value = &value;
        break;
    }
    return cell;
}

QString CellText(const TExportCell& cell)
{
    switch (cell.kind) {
    case TExportCell::TKind::Null:
        return {};
    case TExportCell::TKind::Whole:
        return QString::number(cell.whole);
    case TExportCell::TKind::Real:
        return DisplayText(cell.real);
    case TExportCell::TKind::Utf8:
        return QString::fromUtf8(cell.utf8, cell.size);
    case TExportCell::TKind::Text:
        return *cell.text;
    case TExportCell::TKind::Value:
        break;
    }
    return DisplayText(*cell.value);
}

bool IsNumberCell(const TExportCell& cell)
{
    switch (cell.kind) {
    case TExportCell::TKind::Whole:
    case TExportCell::TKind::Real:
        return true;
    case TExportCell::TKind::Value:
        // Utf8 and Text cells are never numbers, even when their text is all digits.
        return IsNumberType(*cell.value);
    default:
        return false;
    }
}

int LineCount(const TExportTable& table)
{
    // For example, 10 rows with a footer make 12 lines.
    return 1 + table.rowCount + (table.footer.empty() ? 0 : 1);
}

void ForEachLineBlock(const TExportTable& table, const TLineBlockSteps& steps)
{
    const TLineReader reader(table);
    // Blocks() is at least 1, so the subtraction never wraps. Three blocks on 8 cores get 2
    // workers, and one block gets 0.
    const unsigned workers = std::min(Workers(), unsigned(reader.Blocks()) - 1);
    if (workers == 0) {
        // One block, or one core: no thread would gain anything.
        const std::unique_ptr<TLineBlock> block = steps.make();
        for (int b = 0; b < reader.Blocks(); ++b) {
            reader.Fill(*block, b, steps.readCells);
            steps.format(*block);
            steps.ordered(*block);
        }
        return;
    }
    TBlockPipeline(reader, steps, workers).Run();
}

} // namespace lanhe
