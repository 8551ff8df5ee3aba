#pragma once

#include "model/ModelListEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

// What the mapping dialog edits: the transmitter's slot rows (the used
// models in display order, then the free slots) and which model of the file
// goes into which row under which name. No widgets: the dialog only shows it.
class ImportMapping {
public:
    // The order table holds one byte per row and at most this many.
    static constexpr int MaxRows = 50;
    static constexpr int MaxNameBytes = 20;

    struct Row {
        qint32 slot = 0;
        QByteArray heldName; // the transmitter's name bytes of the model there
        bool heldModel = false;
        int candidate = -1;  // file model placed here, -1 = none
        QByteArray nameBytes; // the name it gets (8-bit, at most 20 bytes)
    };
    enum class NameCheck { Ok, Empty, TooLong, Unencodable };

    // Rows from the model directory: one per used entry (display order),
    // then the free slots counted up; at most min(capacity, MaxRows) rows,
    // every slot below the capacity and below the free marker, none twice.
    // fileNames holds the file's names, one Latin-1 character per byte.
    void build(const QList<ModelListEntry>& modelList, int capacity, const QStringList& fileNames);

    int rowCount() const { return m_rows.size(); }
    const Row& row(int r) const { return m_rows.at(r); }
    int candidateCount() const { return m_candidates.size(); }
    QByteArray candidateName(int k) const { return m_candidates.value(k); }
    // The row holding file model k, or -1.
    int rowOf(int k) const;
    bool anyMapped() const;
    // Rows with neither a held model nor a file model.
    int freeRowCount() const;

    // Places the file models (file order, each once): into `preferred` first
    // when it holds no file model, then into free rows. Returns the models
    // that found no row.
    QList<int> add(const QList<int>& candidates, int preferred = -1);
    // Takes the file model out of a row; false when it held none.
    bool remove(int r);
    void reset();
    // Swaps a row with its neighbour (delta -1 up, +1 down); false at an end.
    bool move(int r, int delta);
    // The name a row's file model gets; refused names change nothing.
    NameCheck setName(int r, const QString& text);

    // Name bytes in the transmitter's 8-bit encoding (the local one, as the
    // model names are read): refused when a character has no byte form or
    // the bytes exceed 20.
    static NameCheck encodeName(const QString& text, QByteArray* bytes);
    // Text for the name bytes.
    static QString displayName(const QByteArray& bytes);

    // Per file model: the slot to write, -1 when it is not imported.
    QList<int> targets() const;
    // Per file model: its name as one Latin-1 character per byte (empty when not imported).
    QStringList names() const;
    // One byte per row: the rows that hold a model (display order) as
    // slot | 0x80, then 0x7F for the others.
    QByteArray orderTable() const;

private:
    QVector<Row> m_rows;
    QList<QByteArray> m_candidates;
};
