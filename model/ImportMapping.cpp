/*
 * Holds the import plan as rows over transmitter slots. build() lays out the held models first,
 * then the free slots. add, remove, move and setName edit which file model goes into which row and
 * under what name. targets(), names() and orderTable() turn the rows into per-model slots,
 * per-model names and display-order bytes. Rows refer to file models by index into m_candidates.
 * rowOf() finds a model's row by linear search, and add() skips models that are already placed.
 */
#include "model/ImportMapping.h"

#include "model/ModelFile.h"

#include <QSet>
#include <QTextCodec>

void ImportMapping::build(const QList<ModelListEntry>& modelList, int capacity, const QStringList& fileNames) {
    m_rows.clear();
    m_candidates.clear();
    for (const QString& name : fileNames)
        m_candidates << name.toLatin1().left(MaxNameBytes);
    // Whatever the transmitter reports, the order table takes no more rows
    // and no slot may reach the free marker.
    const int slots = qBound(0, capacity, int(ModelListEntry::FreeSlot));
    const int rows = qMin(slots, MaxRows);
    QSet<qint32> taken;
    for (const ModelListEntry& e : modelList) {
        if (m_rows.size() >= rows)
            break;
        // Entries that are unused, out of range or repeat a slot are skipped, so each held slot
        // gets one row.
        if (e.used != 1 || e.slot < 0 || e.slot >= slots || taken.contains(e.slot))
            continue;
        Row r;
        r.slot = e.slot;
        r.heldModel = true;
        r.heldName = e.nameBytes.isEmpty() ? ModelFile::nameBytes(e.name) : e.nameBytes;
        taken.insert(e.slot);
        m_rows.append(r);
    }
    // Free slots fill the remaining rows in ascending order: held slots 2 and 0 with capacity 4
    // give rows for slots 2, 0, 1, 3.
    for (qint32 s = 0; s < slots && m_rows.size() < rows; ++s) {
        if (taken.contains(s))
            continue;
        Row r;
        r.slot = s;
        m_rows.append(r);
    }
}

int ImportMapping::rowOf(int k) const {
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).candidate == k)
            return r;
    return -1;
}

bool ImportMapping::anyMapped() const {
    for (const Row& r : m_rows)
        if (r.candidate >= 0)
            return true;
    return false;
}

int ImportMapping::freeRowCount() const {
    int n = 0;
    for (const Row& r : m_rows)
        if (!r.heldModel && r.candidate < 0)
            ++n;
    return n;
}

QList<int> ImportMapping::add(const QList<int>& candidates, int preferred) {
    QList<int> left;
    // preferredUsed starts true when preferred is out of range or already holds a file model, and
    // then every candidate goes to free rows.
    bool preferredUsed = preferred < 0 || preferred >= m_rows.size() || m_rows.at(preferred).candidate >= 0;
    int next = 0;
    for (int k : candidates) {
        // Bad indexes and models already placed are skipped silently and are not included in the
        // returned list.
        if (k < 0 || k >= m_candidates.size() || rowOf(k) >= 0)
            continue;
        int target = -1;
        if (!preferredUsed) {
            target = preferred;
            preferredUsed = true;
        } else {
            // next only moves forward during this call, so each row is scanned once. Rows with a
            // held model or a file model are passed over.
            for (; next < m_rows.size(); ++next)
                if (!m_rows.at(next).heldModel && m_rows.at(next).candidate < 0) {
                    target = next++;
                    break;
                }
        }
        if (target < 0) {
            left << k;
            continue;
        }
        m_rows[target].candidate = k;
        m_rows[target].nameBytes = m_candidates.at(k);
    }
    return left;
}

bool ImportMapping::remove(int r) {
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).candidate < 0)
        return false;
    m_rows[r].candidate = -1;
    m_rows[r].nameBytes.clear();
    return true;
}

void ImportMapping::reset() {
    for (Row& r : m_rows) {
        r.candidate = -1;
        r.nameBytes.clear();
    }
}

bool ImportMapping::move(int r, int delta) {
    const int other = r + delta;
    if (r < 0 || r >= m_rows.size() || other < 0 || other >= m_rows.size() || r == other)
        return false;
    // The whole row moves, slot and held model included, so a move changes the display order, not
    // slot numbers.
    std::swap(m_rows[r], m_rows[other]);
    return true;
}

ImportMapping::NameCheck ImportMapping::setName(int r, const QString& text) {
    if (r < 0 || r >= m_rows.size() || m_rows.at(r).candidate < 0)
        return NameCheck::Empty;
    QByteArray bytes;
    const NameCheck check = encodeName(text, &bytes);
    if (check == NameCheck::Ok)
        m_rows[r].nameBytes = bytes;
    return check;
}

ImportMapping::NameCheck ImportMapping::encodeName(const QString& text, QByteArray* bytes) {
    if (text.isEmpty())
        return NameCheck::Empty;
    QTextCodec* codec = QTextCodec::codecForLocale();
    // A zero byte would end the name early on the transmitter.
    if (!codec || text.contains(QChar(0)) || !codec->canEncode(text))
        return NameCheck::Unencodable;
    // With ConvertInvalidToNull, a character the codec cannot map becomes a zero byte, which the
    // checks below catch along with invalidChars.
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QByteArray out = codec->fromUnicode(text.constData(), text.size(), &state);
    if (state.invalidChars > 0 || out.isEmpty() || out.contains('\0'))
        return NameCheck::Unencodable;
    // The limit counts bytes, not characters: ten characters of two bytes each pass at exactly 20.
    if (out.size() > MaxNameBytes)
        return NameCheck::TooLong;
    if (bytes)
        *bytes = out;
    return NameCheck::Ok;
}

QString ImportMapping::displayName(const QByteArray& bytes) { return ModelFile::displayName(bytes); }

QList<int> ImportMapping::targets() const {
    QList<int> out;
    for (int k = 0; k < m_candidates.size(); ++k) {
        const int r = rowOf(k);
        out << (r >= 0 ? m_rows.at(r).slot : -1);
    }
    return out;
}

QStringList ImportMapping::names() const {
    QStringList out;
    for (int k = 0; k < m_candidates.size(); ++k) {
        const int r = rowOf(k);
        // Read as Latin-1, each byte becomes one character, so the caller can recover the exact
        // bytes.
        out << (r >= 0 ? QString::fromLatin1(m_rows.at(r).nameBytes) : QString());
    }
    return out;
}

QByteArray ImportMapping::orderTable() const {
    QByteArray table;
    table.reserve(m_rows.size());
    // Only occupied rows add bytes, in row order, and the free markers follow. For example, rows
    // held 3, free 1, file 2 give 0x83, 0x82, FreeSlot.
    for (const Row& r : m_rows)
        if (r.heldModel || r.candidate >= 0)
            table.append(char(quint8(r.slot) | 0x80));
    table.append(QByteArray(m_rows.size() - table.size(), char(ModelListEntry::FreeSlot)));
    return table;
}
