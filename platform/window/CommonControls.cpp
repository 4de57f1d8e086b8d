// The report-style list view and the list box of dialog templates, as tree views.
// Their procedures run on the main thread (messages are dispatched there), so the
// rows and widgets below are touched only there.
#include "platform/window/WindowTypes.h"

#include <map>
#include <string>
#include <vector>

using namespace platform::window;

namespace {

// A GTK store's column count is fixed at creation, so a list view gets all its text columns at
// once and inserted columns merely pick one to show.
constexpr int kMaxColumns = 16;

// The cast relies on wchar_t holding 32-bit code points, as on Linux. Text that can't be converted
// gives a null pointer and so an empty string.
std::string Utf8(const std::wstring& text) {
    gchar* utf8 = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(text.c_str()),
                                 static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
    std::string out = utf8 ? utf8 : "";
    g_free(utf8);
    return out;
}

// The rows mirror the store index for index, and reads are answered from the rows alone, so each
// change must reach both. The entry owns one reference to the store; the view belongs to its
// scrolled window.
struct ListData {
    GtkTreeView* view = nullptr;
    GtkListStore* store = nullptr;
    std::vector<int> columnWidths;
    std::vector<std::vector<std::wstring>> rows;
};

// Map nodes don't move, so a pointer from DataOf stays valid while other lists are added, until
// its own entry is erased.
std::map<HWND, ListData>& Lists() {
    static std::map<HWND, ListData> lists;
    return lists;
}

// Gives null before BuildList has registered the window and again after WM_DESTROY.
ListData* DataOf(HWND hwnd) {
    auto it = Lists().find(hwnd);
    return it == Lists().end() ? nullptr : &it->second;
}

GtkWidget* BuildList(Window& w, int storeColumns, bool headers) {
    std::vector<GType> types(storeColumns, G_TYPE_STRING);
    ListData data;
    // The creation reference is kept in ListData and dropped in ControlProc on WM_DESTROY; the
    // view takes its own.
    data.store = gtk_list_store_newv(storeColumns, types.data());
    GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(data.store));
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), headers);
    data.view = GTK_TREE_VIEW(view);
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_AUTOMATIC,
                                   GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(scroll), view);
    gtk_widget_show(view);
    // The handle must already be set here, as it is the key under which messages find the list.
    Lists()[w.handle] = data;
    return scroll;
}

// Writes a cell to both the rows and the store; positions out of range are ignored.
void SetCell(ListData& data, int row, int column, const std::wstring& text) {
    if (row < 0 || row >= static_cast<int>(data.rows.size()) || column < 0 || column >= kMaxColumns)
        return;
    auto& cells = data.rows[row];
    // A new row has no cells and grows on demand: writing column 3 of an empty row makes four
    // cells, the first three empty.
    if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
    cells[column] = text;
    GtkTreeIter iter;
    if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(data.store), &iter, nullptr, row))
        gtk_list_store_set(data.store, &iter, column, Utf8(text).c_str(), -1);
}

int InsertRow(ListData& data, int at) {
    int count = static_cast<int>(data.rows.size());
    // Any position outside the list means append: with three rows, both -1 and 7 become 3. The
    // position really used is returned, and callers need it to fill the row.
    if (at < 0 || at > count) at = count;
    data.rows.insert(data.rows.begin() + at, std::vector<std::wstring>());
    GtkTreeIter iter;
    gtk_list_store_insert(data.store, &iter, at);
    return at;
}

void DeleteAll(ListData& data) {
    data.rows.clear();
    gtk_list_store_clear(data.store);
}

// Copies a cell into a caller's buffer as the controls do: cut, always terminated.
LRESULT CopyOut(const std::wstring& text, LPWSTR buffer, int capacity) {
    // Turning down a capacity of zero also keeps the subtraction below from becoming a huge
    // unsigned count.
    if (buffer == nullptr || capacity <= 0) return 0;
    // One place is kept for the terminator: "Norway" with capacity 5 is cut to "Norw" and returns
    // 4.
    size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
    text.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT ListViewMessage(ListData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case LVM_INSERTCOLUMNW: {
            auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (column == nullptr) return -1;
            int at = std::min(static_cast<int>(wParam), static_cast<int>(data.columnWidths.size()));
            // The field is the store column shown, which can differ from the place on screen. A
            // column inserted at 2 with subitem 5 shows the text that SetCell writes to column 5;
            // without a subitem, place and field are the same.
            int field = (column->mask & LVCF_SUBITEM) ? column->iSubItem : at;
            if (field < 0 || field >= kMaxColumns) return -1;
            int width = (column->mask & LVCF_WIDTH) ? column->cx : 50;
            std::wstring title =
                (column->mask & LVCF_TEXT) && column->pszText ? column->pszText : L"";
            GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
            GtkTreeViewColumn* viewColumn = gtk_tree_view_column_new_with_attributes(
                Utf8(title).c_str(), renderer, "text", field, nullptr);
            gtk_tree_view_column_set_sizing(viewColumn, GTK_TREE_VIEW_COLUMN_FIXED);
            // GTK doesn't accept a fixed width of zero, so such a column is drawn one pixel wide,
            // while columnWidths keeps the 0 for LVM_GETCOLUMNWIDTH.
            gtk_tree_view_column_set_fixed_width(viewColumn, std::max(width, 1));
            gtk_tree_view_column_set_resizable(viewColumn, TRUE);
            gtk_tree_view_insert_column(data.view, viewColumn, at);
            data.columnWidths.insert(data.columnWidths.begin() + at, width);
            return at;
        }
        case LVM_GETCOLUMNWIDTH:
            return wParam < data.columnWidths.size() ? data.columnWidths[wParam] : 0;
        case LVM_INSERTITEMW: {
            auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            if (item == nullptr) return -1;
            // The row may land elsewhere than iItem asks, so the text goes to the returned index.
            int row = InsertRow(data, item->iItem);
            if ((item->mask & LVIF_TEXT) && item->pszText) SetCell(data, row, 0, item->pszText);
            return row;
        }
        case LVM_SETITEMTEXTW: {
            auto* item = reinterpret_cast<const LVITEMW*>(lParam);
            int row = static_cast<int>(wParam);
            if (item == nullptr || row < 0 || row >= static_cast<int>(data.rows.size()))
                return FALSE;
            SetCell(data, row, item->iSubItem, item->pszText ? item->pszText : L"");
            return TRUE;
        }
        case LVM_GETITEMTEXTW: {
            auto* item = reinterpret_cast<LVITEMW*>(lParam);
            int row = static_cast<int>(wParam);
            if (item == nullptr || row < 0 || row >= static_cast<int>(data.rows.size())) return 0;
            const auto& cells = data.rows[row];
            // Cells exist only up to the highest column written so far; a column beyond them reads
            // as empty text.
            std::wstring text =
                item->iSubItem >= 0 && item->iSubItem < static_cast<int>(cells.size())
                    ? cells[item->iSubItem]
                    : L"";
            return CopyOut(text, item->pszText, item->cchTextMax);
        }
        case LVM_GETITEMCOUNT:
            return static_cast<LRESULT>(data.rows.size());
        case LVM_DELETEALLITEMS:
            DeleteAll(data);
            return TRUE;
    }
    return 0;
}

LRESULT ListBoxMessage(ListData& data, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only messages that take an index check this; LB_ADDSTRING ignores wParam.
    int index = static_cast<int>(wParam);
    bool valid = index >= 0 && index < static_cast<int>(data.rows.size());
    switch (message) {
        case LB_ADDSTRING: {
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            int row = InsertRow(data, -1);
            // Even a null text is stored, as an empty string, so every list box row has a cell 0.
            // LB_GETTEXT and LB_GETTEXTLEN index it without a further check.
            SetCell(data, row, 0, text ? text : L"");
            return row;
        }
        case LB_GETCOUNT:
            return static_cast<LRESULT>(data.rows.size());
        case LB_RESETCONTENT:
            DeleteAll(data);
            return 0;
        case LB_GETTEXTLEN:
            return valid ? static_cast<LRESULT>(data.rows[index][0].size()) : LB_ERR;
        case LB_GETTEXT: {
            if (!valid) return LB_ERR;
            // The caller's buffer holds LB_GETTEXTLEN + 1 characters.
            const std::wstring& text = data.rows[index][0];
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (buffer == nullptr) return LB_ERR;
            text.copy(buffer, text.size());
            buffer[text.size()] = 0;
            return static_cast<LRESULT>(text.size());
        }
        case LB_SETTOPINDEX: {
            if (!valid) return LB_ERR;
            GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
            // Alignment is switched on with a row value of 0.0, which asks for the row at the top
            // edge instead of the least scrolling that shows it.
            gtk_tree_view_scroll_to_cell(data.view, path, nullptr, TRUE, 0.0f, 0.0f);
            gtk_tree_path_free(path);
            return 0;
        }
    }
    return 0;
}

LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool listView) {
    if (message == WM_DESTROY) {
        auto it = Lists().find(hwnd);
        if (it != Lists().end()) {
            // The reference is dropped before the entry that holds the pointer is erased. The view
            // still has its own, so the widget may be torn down later.
            g_object_unref(it->second.store);
            Lists().erase(it);
        }
        return 0;
    }
    ListData* data = DataOf(hwnd);
    if (data == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Only the control's own message range, 0x1000 to 0x10FF, goes to the list; window messages
    // fall through to the default procedure.
    if (listView && message >= LVM_FIRST && message < LVM_FIRST + 0x100)
        return ListViewMessage(*data, message, wParam, lParam);
    // This range runs from 0x0180 to 0x01A7.
    if (!listView && message >= LB_ADDSTRING && message <= LB_SETTOPINDEX + 0x10)
        return ListBoxMessage(*data, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform {
namespace window {

LRESULT CALLBACK ListViewWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ControlProc(hwnd, message, wParam, lParam, true);
}

LRESULT CALLBACK ListBoxWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return ControlProc(hwnd, message, wParam, lParam, false);
}

GtkWidget* BuildListView(Window& w) {
    w.proc.store(ListViewWindowProc);
    return BuildList(w, kMaxColumns, true);
}

GtkWidget* BuildListBox(Window& w) {
    w.proc.store(ListBoxWindowProc);
    // Each row is a single text, so one column without a header is enough.
    return BuildList(w, 1, false);
}

}  // namespace window
}  // namespace platform

// Succeeds only when the caller has set dwSize to this structure's size; dwICC isn't looked at.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    return picce != nullptr && picce->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
