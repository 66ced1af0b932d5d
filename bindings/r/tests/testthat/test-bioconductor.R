# Bioconductor's containers: each gives the fit of its matrix and comes back
# filtered (or marked) as the same class.
matrix_of <- function() {
  x <- as.matrix(read.delim(system.file("extdata", "counts_600x6.tsv", package = "quillon"), row.names = 1))
  storage.mode(x) <- "double"
  x
}

containers <- list(
  ExpressionSet = list(package = "Biobase", make = function(x) Biobase::ExpressionSet(assayData = x),
                       marks = function(o) Biobase::fData(o)$quillon_mark),
  SummarizedExperiment = list(package = "SummarizedExperiment",
                              make = function(x) SummarizedExperiment::SummarizedExperiment(
                                assays = list(other = x * 0 + 1, counts = x)),
                              assay = "counts",
                              marks = function(o) SummarizedExperiment::rowData(o)$quillon_mark),
  DGEList = list(package = "edgeR", make = function(x) edgeR::DGEList(counts = x),
                 marks = function(o) o$genes$quillon_mark)
)

for (name in names(containers)) {
  case <- containers[[name]]
  test_that(paste("a", name, "gives its matrix's fit and comes back filtered or marked"), {
    skip_if_not_installed(case$package)
    x <- matrix_of()
    object <- case$make(x)
    reference <- noise_level(x, seed = 4, starts = 2)
    fit <- noise_level(object, seed = 4, starts = 2, assay = case$assay)
    expect_identical(fit$level, reference$level)
    keep <- filter_rows(x, reference)
    kept <- filter_rows(object, fit, assay = case$assay)
    expect_true(methods::is(kept, class(object)[1]))
    expect_identical(rownames(kept), names(keep)[keep])
    marked <- filter_rows(object, fit, mode = "mark", assay = case$assay)
    expect_identical(dim(marked), dim(object))
    expect_identical(case$marks(marked), unname(filter_rows(x, reference, mode = "mark")))
  })
}

test_that("a DGEList's library sizes are those of the kept rows", {
  skip_if_not_installed("edgeR")
  x <- matrix_of()
  d <- edgeR::DGEList(counts = x)
  kept <- filter_rows(d, noise_level(d, seed = 4, starts = 2))
  expect_equal(unname(kept$samples$lib.size), unname(colSums(kept$counts)))
})

test_that("a SummarizedExperiment's assay is chosen by name or number", {
  skip_if_not_installed("SummarizedExperiment")
  x <- matrix_of()
  se <- SummarizedExperiment::SummarizedExperiment(assays = list(counts = x, logs = log2(x + 1)))
  by_number <- noise_level(se, assay = 2, seed = 1, starts = 2)
  expect_identical(by_number$level, noise_level(log2(x + 1), seed = 1, starts = 2)$level)
  expect_identical(noise_level(se, seed = 1, starts = 2)$level, noise_level(x, seed = 1, starts = 2)$level)
  expect_error(noise_level(se, assay = "nope"), '"nope" is not an assay of x; its assays are "counts", "logs"')
  expect_error(noise_level(se, assay = 3), "`assay` must be a number from 1 to 2, not 3")
})

test_that("sparse and delayed matrices give the fit of the dense one", {
  x <- matrix_of()
  reference <- noise_level(x, seed = 2, starts = 2)
  forms <- list()
  if (requireNamespace("Matrix", quietly = TRUE)) forms$dgCMatrix <- Matrix::Matrix(x, sparse = TRUE)
  if (requireNamespace("DelayedArray", quietly = TRUE)) forms$DelayedArray <- DelayedArray::DelayedArray(x)
  skip_if(length(forms) == 0, "neither Matrix nor DelayedArray is installed")
  for (form in names(forms)) {
    fit <- noise_level(forms[[form]], seed = 2, starts = 2)
    expect_identical(fit$level, reference$level, label = form)
    expect_identical(filter_rows(forms[[form]], fit), filter_rows(x, reference), label = form)
  }
})

test_that("the 128-patient ExpressionSet comes back with the command line's kept rows", {
  skip_if_not_installed("ALL")
  skip_if(Sys.getenv("QUILLON_CLI") == "", "QUILLON_CLI is not set")
  env <- new.env()
  utils::data("ALL", package = "ALL", envir = env)
  eset <- env$ALL
  path <- tempfile(fileext = ".tsv")
  # 17 significant digits: the command line reads the very doubles R holds.
  values <- Biobase::exprs(eset)
  text <- apply(values, 2, sprintf, fmt = "%.17g")
  utils::write.table(cbind(probe = rownames(values), text), path, sep = "\t", quote = FALSE, row.names = FALSE)
  out <- tempfile("cli")
  status <- system2(Sys.getenv("QUILLON_CLI"), shQuote(c("--header", "yes", "--seed", "1", "--out", out,
                                                          "--name", "all", path)), stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0)
  cli_kept <- utils::read.delim(file.path(out, "all [Filtered Data].txt"), colClasses = "character",
                                check.names = FALSE)[[1]]
  kept <- filter_rows(eset, noise_level(eset, seed = 1))
  expect_s4_class(kept, "ExpressionSet")
  expect_identical(Biobase::featureNames(kept), cli_kept)
  expect_identical(unname(ncol(kept)), 128L)
})
