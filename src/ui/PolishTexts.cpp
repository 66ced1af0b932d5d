/*
 * Looks up the Polish text for an English one in a hash table whose keys are the English texts
 * themselves. A match has to be exact, with the same case, punctuation and blanks, so an English
 * text changed in the window code needs the same change in its key here, or the lookup finds
 * nothing. PolishEntry is the only way in, and it answers with an empty string when there is no
 * entry.
 */
#include "PolishTexts.h"

#include <QHash>

namespace quillon {

namespace {

// English text (without its "&" key mark) and its Polish text. A Polish text
// may carry its own "&" where its first letter would clash with another key
// of the same menu; the mark is used only where the English text has one.
// "%1", "%2" ... stand for what the program fills in.
const QHash<QString, QString>& Table() {
  // Built once, at the first call, and only read afterwards. Neighbouring literals join into one
  // string, so the line breaks inside long texts mean nothing, but each piece must keep its blank
  // at the seam. "Clear " and "Clear", or "Copy" and "copy", are separate keys, and of two equal
  // keys only one value would survive. A translation may reorder %1, %2 and so on but has to keep
  // every one of them, since the program fills them in by number. The literals are read as UTF-8,
  // so the file must stay in that encoding.
  static const QHash<QString, QString> table = {
      // Texts the Polish users have always seen.
      {"LV - Log Variance", "LW - Logarytm wariancji"},
      {"OK", "OK"},
      {"Copy table", "Kopiuj tabelę"},
      {"Load", "Wczytaj"},
      {"Input data", "Dane wejściowe"},
      {"English", "Angielski"},
      {"Polish", "Polski"},
      {"Application:", "Program:"},
      {"EM algorithm precision level: ", "Dokładność algorytmu EM"},
      {"Measurements scale", "Skala pomiarów"},
      {"<<  Previous", "<<  Poprzedni"},
      {"Next  >>", "Następny  >>"},
      {"Noise level", "Poziom szumu"},
      {"Copy", "Kopiuj"},
      {"save", "Zapisz"},
      {"Paste", "Wklej"},
      {"Alpha", "Alfa"},
      {"Save", "Zapisz"},
      {"Selection of noise level", "Wybór progu szumu"},
      {"Linear", "Liniowa"},
      {"Logarithmic", "Logarytmiczna"},
      {"Contact:", "Kontakt:"},

      // Main window: menu, side menu, navigation, progress, questions.
      {"File", "&Plik"},
      {"Load data", "&Wczytaj dane"},
      {"Recent tables", "&Ostatnie tabele"},
      {"Settings", "&Ustawienia"},
      {"Exit", "Za&kończ"},
      {"Analysis", "&Analiza"},
      {"Clear results", "&Wyczyść wyniki"},
      {"Start new analysis", "Rozpocznij &nową analizę"},
      {"Help", "Pomo&c"},
      {"About", "&O programie"},
      {"Check for updates", "Sprawdź &aktualizacje"},
      {"Feedback", "&Prześlij opinię"},
      {"Configuration", "Konfiguracja"},
      {"Mixture model", "Model mieszaniny"},
      {"Filtered data", "Dane po filtracji"},
      {"Analysis Log", "Dziennik analizy"},
      {"Step %1:  %2", "Krok %1:  %2"},
      {"Cancel", "Anuluj"},
      {"%  complete", "%  ukończono"},
      {"Preparing data...", "Przygotowywanie danych..."},
      {"Fitting models...", "Dopasowywanie modeli..."},
      {"Checking stability...", "Sprawdzanie stabilności..."},
      {"Stop reading the table; the page keeps what it showed",
       "Przerwij wczytywanie tabeli; strona zachowa to, co pokazywała"},
      {"An analysis is running. Cancel it and %1?", "Trwa analiza. Przerwać ją i %1?"},
      {"The results of the analysis have not been saved. Save them before you %1?",
       "Wyniki analizy nie zostały zapisane. Czy zapisać je, a potem %1?"},
      {"load another table", "wczytać inną tabelę"},
      {"Discard", "&Odrzuć"},
      {"exit", "zakończyć program"},
      {"start a new analysis", "rozpocząć nową analizę"},
      {"Yes", "&Tak"},
      {"No", "&Nie"},
      {"Text [*.txt] (*.txt)", "Tekst [*.txt] (*.txt)"},
      {"The log could not be written to %1.", "Nie udało się zapisać dziennika w pliku %1."},
      {"Invalid data format.", "Nieprawidłowy format danych."},
      {"Check \"%1\" to leave the rows with missing values out of the fitting, or fill in the cell.",
       "Zaznacz „%1”, aby pominąć w dopasowaniu wiersze z brakującymi wartościami, albo uzupełnij komórkę."},
      {"Correct the cell in the table, or leave its column out of the data columns.",
       "Popraw komórkę w tabeli albo wyłącz jej kolumnę z kolumn danych."},
      {"%1 failed: %2.", "%1 nie powiodło się: %2."},
      {"not enough memory", "brak pamięci"},
      {"unknown error", "nieznany błąd"},
      {"Reading the data columns", "Odczytywanie kolumn danych"},
      {"The start of the analysis", "Rozpoczęcie analizy"},
      {"The filtration", "Filtracja"},
      {"Showing the results", "Pokazywanie wyników"},
      {"The noise level selection", "Wybór poziomu szumu"},
      {"The stability check", "Sprawdzanie stabilności"},
      {"Loading the table", "Wczytywanie tabeli"},

      // Input data page.
      {"Clear ", "Wyczyść"},
      {"Clear", "Wyczyść"},
      {"This application accepts numerical data in tab delimited table format where rows represent features "
       "and columns individual samples.",
       "Program przyjmuje dane liczbowe w postaci tabeli rozdzielanej tabulatorami, w której wiersze to "
       "cechy, "
       "a kolumny to poszczególne próbki."},
      {"Select all", "Zaznacz wszystkie"},
      {"Unselect all", "Odznacz wszystkie"},
      {"First line holds column names", "Nazwy kolumn w pierwszym wierszu"},
      {"Skip rows with missing values", "Pomijaj wiersze z brakami danych"},
      {"A row with an empty cell, NA or NaN in a data column is left out of the fitting and goes into the "
       "filtered table unjudged; unchecked, such a cell stops the analysis",
       "Wiersz z pustą komórką, NA lub NaN w kolumnie danych jest pomijany w dopasowaniu i trafia do tabeli "
       "wynikowej bez oceny; gdy pole nie jest zaznaczone, taka komórka zatrzymuje analizę"},
      {"Analysis name (used to name the output files):",
       "Nazwa analizy (używana w nazwach plików wynikowych):"},
      {"Annotation column:", "Kolumna adnotacji:"},
      {"Data columns:", "Kolumny danych:"},
      {"[no annotation column]", "[brak kolumny adnotacji]"},
      {"Tables (*.txt *.tsv *.tab *.csv *.gz)", "Tabele (*.txt *.tsv *.tab *.csv *.gz)"},
      {"All files (*)", "Wszystkie pliki (*)"},
      {"Inappropriate data format: the clipboard holds no text to paste.",
       "Nieodpowiedni format danych: schowek nie zawiera tekstu do wklejenia."},
      {"The table cannot be read: %1", "Nie można odczytać tabeli: %1"},
      {"the pasted text", "wklejony tekst"},
      {"the file %1", "plik %1"},
      {"%1 was read only in part: %2. Its columns cannot be analysed: correct the table and load it again.",
       "%1 odczytano tylko częściowo: %2. Kolumn nie można analizować: popraw tabelę i wczytaj ją ponownie."},
      {"Inappropriate data format: %1 holds no table. A table needs at least two lines of cells separated by "
       "tabs.",
       "Nieodpowiedni format danych: %1 nie zawiera tabeli. Tabela wymaga co najmniej dwóch wierszy komórek "
       "rozdzielonych tabulatorami."},
      {"This is the annotation column: it names the rows and cannot be a data column. Choose another "
       "annotation column to analyse it.",
       "To jest kolumna adnotacji: nazywa wiersze i nie może być kolumną danych. Wybierz inną kolumnę "
       "adnotacji, aby ją analizować."},

      // Configuration page.
      {"S - Signal Mean (Log)", "S - Średnia sygnału (log)"},
      {"V - Variance", "W - Wariancja"},
      {"IS - Individual Sample", "PP - Pojedyncza próbka"},
      {"C - Counts (log CPM)", "Z - Zliczenia (log CPM)"},
      {"The first line looks like sample names. Read it as names?",
       "Pierwszy wiersz wygląda na nazwy próbek. Odczytać go jako nazwy?"},
      {"Read as names", "Odczytaj jako nazwy"},
      {"This option is meant for tables of read counts (RNA-seq). Each feature (row) is summarised by its "
       "mean "
       "log2 counts per million across all samples (columns), with the library sizes taken from the column "
       "sums and a prior count added, so that zeros and small counts are treated alike and deeper libraries "
       "do not weigh more.",
       "Ta opcja jest przeznaczona dla tabel zliczeń odczytów (RNA-seq). Każda cecha (wiersz) jest "
       "podsumowana średnią log2 liczby odczytów na milion we wszystkich próbkach (kolumnach); wielkości "
       "bibliotek są sumami kolumn, a do zliczeń dodawana jest liczba wstępna, tak aby zera i małe zliczenia "
       "były traktowane jednakowo, a głębsze biblioteki nie ważyły więcej."},
      {"Sample summarization ", "Podsumowanie próbek"},
      {"This option is based on the average value of each feature (rows) across all samples (columns) in "
       "log2 "
       "scale. It is recommended for datasets in which expected differentially expressed genes have high "
       "signal.",
       "Ta opcja opiera się na średniej wartości każdej cechy (wiersza) we wszystkich próbkach (kolumnach) w "
       "skali log2. Jest zalecana dla danych, w których oczekiwane geny o zróżnicowanej ekspresji mają "
       "wysoki "
       "sygnał."},
      {"This option is based on the variance of all features (rows) across all samples (columns) in linear "
       "scale. This is the most universal option applicable to most datasets.",
       "Ta opcja opiera się na wariancji wszystkich cech (wierszy) we wszystkich próbkach (kolumnach) w "
       "skali "
       "liniowej. To najbardziej uniwersalna opcja, odpowiednia dla większości danych."},
      {"This option is based on the variance of all features (rows) across all samples (columns) in log2 "
       "scale. It is recommended for datasets with small number of differentially expressed genes.",
       "Ta opcja opiera się na wariancji wszystkich cech (wierszy) we wszystkich próbkach (kolumnach) w "
       "skali "
       "log2. Jest zalecana dla danych z niewielką liczbą genów o zróżnicowanej ekspresji."},
      {"This option is based on data of individual samples which are modeled separately. The final noise "
       "level is the minimal value selected from those obtained for individual samples.",
       "Ta opcja opiera się na danych poszczególnych próbek, modelowanych osobno. Końcowy poziom szumu to "
       "najmniejsza z wartości wyznaczonych dla poszczególnych próbek."},
      {"Number of initial conditions:", "Liczba warunków początkowych:"},
      {"to", "do"},
      {"Number of components:", "Liczba składowych:"},
      {"Maximum number of EM iterations:", "Maksymalna liczba iteracji EM:"},
      {"Force one component to be placed in zero", "Wymuś jedną składową w zerze"},
      {"Automatically save all results and plots to files",
       "Automatycznie zapisuj wszystkie wyniki i wykresy do plików"},
      {"Parameters description:", "Opis parametrów:"},
      {"•  Measurements scale", "•  Skala pomiarów"},
      {"•  Number of initial conditions:", "•  Liczba warunków początkowych:"},
      {"•  Number of components:", "•  Liczba składowych:"},
      {"•  EM algorithm precision level: ", "•  Dokładność algorytmu EM"},
      {"•  Maximum number of EM iterations:", "•  Maksymalna liczba iteracji EM:"},
      {"Scale in which the data was provided – linear of logarithmic. This option is automatically changed "
       "to "
       "logarithmic when the maximum value in provided dataset doesn’t exceed 25.",
       "Skala, w której podano dane – liniowa lub logarytmiczna. Opcja zmienia się samoczynnie na "
       "logarytmiczną, gdy największa wartość w danych nie przekracza 25."},
      {"This is the number of random initial conditions used for the expectation maximization algorithm "
       "(EM). "
       "If this number is set to 1 the initial conditions will not be random but selected based on the "
       "distribution of provided data. This number should be increased when using models with large number "
       "of compositions or when individual runs provide results that vary significantly.",
       "To liczba losowych warunków początkowych algorytmu maksymalizacji wartości oczekiwanej (EM). Gdy "
       "wynosi 1, warunki początkowe nie są losowe, lecz dobrane na podstawie rozkładu danych. Liczbę tę "
       "warto zwiększyć przy modelach o wielu składowych albo gdy wyniki kolejnych uruchomień znacznie się "
       "różnią."},
      {"This is the range of components number for which the Gaussian mixture models are build. The final "
       "number of components used is determined by the BIC criteria based on all models specified by this "
       "range. The number of components should be high for datasets with very complex distributions, "
       "although their large number might result in an unnecessarily increased computations time.",
       "To zakres liczby składowych, dla których budowane są modele mieszanin gaussowskich. Ostateczną "
       "liczbę składowych wybiera kryterium BIC spośród wszystkich modeli z tego zakresu. Dla danych o "
       "bardzo złożonych rozkładach liczba składowych powinna być duża, choć zbyt duża niepotrzebnie "
       "wydłuża obliczenia."},
      {"This is the stop criteria of the expectation maximization algorithm (EM). It defines a threshold of "
       "minimal change in parameters of individual compositions between algorithm iterations. This parameter "
       "should be decreased in order to obtain more precise fit although in most cases e-5 is sufficient and "
       "additional increase only exponentially increases the calculations time.",
       "To kryterium zatrzymania algorytmu maksymalizacji wartości oczekiwanej (EM): próg najmniejszej "
       "zmiany "
       "parametrów składowych między iteracjami. Zmniejszenie go daje dokładniejsze dopasowanie, choć "
       "zwykle wystarcza e-5, a dalsze zmniejszanie tylko wykładniczo wydłuża obliczenia."},
      {"This parameter controls the modeling time in a case of too low precision level. It allows to avoid "
       "infinite parameters fitting stopping the calculations after exceeding the specified number of "
       "iterations. Models of low complexity usually require only few hundred iterations and should never "
       "reach this threshold.",
       "Ten parametr ogranicza czas modelowania przy zbyt niskiej dokładności: obliczenia zatrzymują się po "
       "przekroczeniu podanej liczby iteracji, więc dopasowanie nie trwa bez końca. Proste modele zwykle "
       "potrzebują kilkuset iteracji i nigdy nie osiągają tego progu."},

      // Mixture model page.
      {"K-means", "K-średnich"},
      {"First component", "Pierwsza składowa"},
      {"Manual", "Ręcznie"},
      {"Check stability", "Sprawdź stabilność"},
      {"Repeat the fitting and the level selection with other seeds",
       "Powtórz dopasowanie i wybór poziomu z innymi ziarnami"},
      {"Seeds of the stability check", "Liczba ziaren w sprawdzaniu stabilności"},
      {"finds no level", "nie wyznacza poziomu"},
      {"level %1", "poziom %1"},
      {"level %1, keeps %2 of %3 rows (%4%)", "poziom %1, zostaje %2 z %3 wierszy (%4%)"},
      {"median %1, range %2", "mediana %1, zakres %2"},
      {"over %1 seeds: %2", "dla %1 ziaren: %2"},
      {"over %1 seeds: no level", "dla %1 ziaren: brak poziomu"},
      {"%1 near %2", "%1 blisko %2"},
      {"%1 no level", "%1 bez poziomu"},
      {"seed-dependent rows: %1", "wiersze zależne od ziarna: %1"},
      {"Filtration", "Filtracja"},
      {"Remove low values", "Usuń niskie wartości"},
      {"Remove high values", "Usuń wysokie wartości"},
      {"Add result into new column", "Wynik w nowej kolumnie"},
      {"Filtration method", "Metoda filtracji"},
      {"Classic", "Klasyczna"},
      {"t-test filtering", "Filtracja testem t"},
      {"Multiple testing correction", "Poprawka na wielokrotne testowanie"},
      {"significance level:", "poziom istotności:"},
      {"Zoom in", "Powiększ"},
      {"Zoom out", "Pomniejsz"},
      {"Undo all zooming", "Cofnij powiększenie"},
      {"copy", "Kopiuj"},
      {"plot settings", "Opcje wykresu"},
      {"Detailed results", "Szczegóły"},
      {"<b>Plot settings</b>", "<b>Opcje wykresu</b>"},
      {"Show grid", "Pokaż siatkę"},
      {"Mark all intersections", "Zaznacz wszystkie przecięcia"},
      {"Show bars", "Pokaż słupki"},
      {"Transparent bars", "Przezroczyste słupki"},
      {"Font size", "Rozmiar czcionki"},
      {"Figure look", "Wygląd wykresu"},
      // The size of a saved figure.
      {"Figure size", "Rozmiar rysunku"},
      {"Size:", "Rozmiar:"},
      {"Resolution:", "Rozdzielczość:"},
      {"A PNG of %1 × %2 pixels; %3 × %4 cm on paper.",
       "PNG o wymiarach %1 × %2 pikseli; %3 × %4 cm na papierze."},
      {"Too small to hold the chart: each side needs at least 2.7 cm.",
       "Za mały, by pomieścić wykres: każdy bok musi mieć co najmniej 2,7 cm."},
      {"Larger than about a metre on a side.", "Bok dłuższy niż około metr."},
      {"A PNG of this size and resolution would be wider or higher than 20000 pixels.",
       "PNG o tym rozmiarze i rozdzielczości miałby ponad 20000 pikseli szerokości lub wysokości."},
      {"Screen", "Ekran"},
      {"Paper", "Papier"},

      // Filtered data page, fit details and the log.
      {"Filtered rows:", "Odfiltrowane wiersze:"},
      {"Filtered rows: %1 out of %2 (%3%)", "Odfiltrowane wiersze: %1 z %2 (%3%)"},
      {"Save table", "Zapisz tabelę"},
      {"Fit details", "Szczegóły dopasowania"},
      {"Decompositions", "Dekompozycje"},

      // Settings window.
      {"Interface", "Interfejs"},
      {"Interface style", "Styl interfejsu"},
      {"OS Default", "Domyślny systemu"},
      {"Language", "Język"},
      {"Maximum number of processor cores used", "Maksymalna liczba używanych rdzeni procesora"},
      {"Decimal symbol used in result data", "Separator dziesiętny w plikach wynikowych"},
      {"dot", "kropka"},
      {"coma", "przecinek"},
      {"Random seed", "Ziarno losowe"},
      {"automatic", "automatyczne"},
      {"Leave empty for a new seed at every run (the log names it); enter that number to repeat a run "
       "exactly",
       "Puste pole losuje nowe ziarno przy każdym uruchomieniu (dziennik je podaje); wpisz tę liczbę, aby "
       "dokładnie powtórzyć uruchomienie"},

      // Welcome and About.
      {"Welcome", "Witamy"},
      {"Welcome to Quillon!", "Witamy w programie Quillon!"},
      {"Quillon is designed to estimate the noise level of large numerical datasets using Gaussian mixture "
       "models. All of the features (rows) of the dataset are automatically removed if they fall below the "
       "estimated noise level. This approach can be used to reduce the number of features in microarray or "
       "RNA-Seq experiment data, although the method is applicable to any dataset where large number of "
       "features was measured for any number of samples.   ",
       "Quillon służy do szacowania poziomu szumu w dużych zbiorach danych liczbowych za pomocą modeli "
       "mieszanin gaussowskich. Wszystkie cechy (wiersze), które wypadają poniżej oszacowanego poziomu "
       "szumu, są usuwane samoczynnie. W ten sposób można zmniejszyć liczbę cech w danych z mikromacierzy "
       "lub eksperymentów RNA-Seq, choć metoda nadaje się do każdych danych, w których zmierzono wiele cech "
       "w dowolnej liczbie próbek."},
      {"For more information please visit the project website at:",
       "Więcej informacji można znaleźć na stronie projektu:"},
      {"Or read about the methodology it uses in:", "O zastosowanej metodzie można przeczytać w:"},
      {"If you would experience any problems with the application please send us a report using menu option "
       "Help->Feedback.",
       // The menu path is kept on one line: a word joiner after the hyphen
       // and a no-break space inside the item's name.
       "W razie problemów z programem prosimy o zgłoszenie przez menu Pomoc-\u2060>Prześlij\u00a0opinię."},
      {"Authors:", "Autorzy:"},
      {"Institution:", "Instytucja:"},
      {"Acknowlegment:", "Podziękowania:"},
      {"For citation please use:", "Prosimy o cytowanie:"},

      // Updates and Feedback.
      {"Updates", "Aktualizacje"},
      {"Checking for updates...", "Sprawdzanie aktualizacji..."},
      {"New version is available", "Dostępna jest nowa wersja"},
      {"your version:", "twoja wersja:"},
      {"newest version:", "najnowsza wersja:"},
      {"Update", "Aktualizuj"},
      {"Skip", "Pomiń"},
      {"Version history:", "Historia wersji:"},
      {"version %1", "wersja %1"},
      {"Connection with the update server could not be established",
       "Nie udało się połączyć z serwerem aktualizacji"},
      {"Version %1 is the newest availale.", "Wersja %1 jest najnowszą dostępną."},
      {"The project page address (ProjectPageUrl) is not configured.",
       "Adres strony projektu (ProjectPageUrl) nie jest skonfigurowany."},
      {"Bug report", "Zgłoszenie błędu"},
      {"Feature suggestion", "Propozycja funkcji"},
      {"Standard message", "Zwykła wiadomość"},
      {"Type:", "Rodzaj:"},
      {"Priority:", "Priorytet:"},
      {"Low", "Niski"},
      {"Moderate", "Średni"},
      {"High", "Wysoki"},
      {"Message Title:", "Tytuł wiadomości:"},
      {"Contact data (optional)", "Dane kontaktowe (opcjonalnie)"},
      {"Name:", "Imię i nazwisko:"},
      {"Email:", "E-mail:"},
      {"For additional information please visit the bug reporting website at:",
       "Więcej informacji można znaleźć na stronie zgłaszania błędów:"},
      {"Send", "Wyślij"},
      {"Close", "Zamknij"},
      {"Sending...", "Wysyłanie..."},
      {"Please describe what is the nature of the problem, if there were any messages received during the "
       "time of issue please include them. If the problem can be recreated please describe what steps are "
       "required:",
       "Opisz, na czym polega problem; jeśli pojawiły się wtedy jakieś komunikaty, dołącz je. Jeśli problem "
       "da się powtórzyć, opisz potrzebne kroki:"},
      {"Please describe precisely the feature you would like to be added and a suggested usage of it:",
       "Opisz dokładnie funkcję, którą chcesz dodać, i proponowany sposób jej użycia:"},
      {"Message to the author:", "Wiadomość do autora:"},
      {"Please include a title", "Podaj tytuł"},
      {"Please add the message text", "Dodaj treść wiadomości"},
      {"Message was send", "Wiadomość została wysłana"},
      {"Message could not be send", "Nie udało się wysłać wiadomości"},
  };
  // The table is static, so the returned reference stays valid after the call and no lookup copies
  // the table.
  return table;
}

}  // namespace

// The key mark has to be removed before the call: "Load data" finds "&Wczytaj dane", while "&Load
// data" finds nothing. The value comes back with its own mark still in it, for the caller to keep
// or drop. A missing entry gives a null string, which differs from a text that is the same in both
// languages: "OK" returns "OK".
QString PolishEntry(const QString& english) { return Table().value(english); }

}  // namespace quillon
