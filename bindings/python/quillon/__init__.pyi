from typing import Any, Iterable, Literal, Optional, Union

import anndata
import numpy as np
import numpy.typing as npt
import pandas
import scipy.sparse

__version__: str

Matrix = Union[npt.NDArray[Any], "scipy.sparse.spmatrix", "pandas.DataFrame", "anndata.AnnData"]
RandomState = Union[int, None, np.random.Generator, np.random.RandomState]

class Sample:
    """The chosen mixture model of one fitted sample."""
    @property
    def name(self) -> str: ...
    @property
    def values(self) -> int: ...
    @property
    def components(self) -> int: ...
    @property
    def bic(self) -> Optional[float]: ...
    @property
    def weights(self) -> npt.NDArray[np.float32]: ...
    @property
    def means(self) -> npt.NDArray[np.float32]: ...
    @property
    def sds(self) -> npt.NDArray[np.float32]: ...
    @property
    def intersections(self) -> npt.NDArray[np.float32]: ...
    @property
    def noise(self) -> Optional[float]: ...
    def to_dict(self) -> dict[str, Any]: ...

class Fit:
    """The result of noise_level; pickles and deep-copies."""
    @property
    def level(self) -> Optional[float]: ...
    @property
    def method(self) -> str: ...
    @property
    def levels(self) -> "pandas.DataFrame": ...
    @property
    def samples(self) -> list[Sample]: ...
    @property
    def row_summary(self) -> npt.NDArray[np.float32]: ...
    @property
    def judged(self) -> npt.NDArray[np.bool_]: ...
    @property
    def seed(self) -> int: ...
    @property
    def filter(self) -> str: ...
    @property
    def scale(self) -> str: ...
    @property
    def shape(self) -> tuple[int, int]: ...
    @property
    def columns(self) -> list[str]: ...
    @property
    def noise_components(self) -> list[bool]: ...
    @property
    def log(self) -> list[str]: ...
    @property
    def seconds(self) -> float: ...
    def curve(self, sample: int = 0, points: int = 400) -> dict[str, Any]: ...
    def to_dict(self) -> dict[str, Any]: ...

def noise_level(
    x: Matrix,
    *,
    filter: Literal["S", "V", "LV", "IS"] = "S",
    scale: Literal["auto", "log", "linear"] = "auto",
    method: Literal["kmeans", "top3", "first"] = "kmeans",
    components: Iterable[int] = range(2, 9),
    starts: int = 10,
    precision: float = 1e-5,
    iterations: int = 5000,
    random_state: RandomState = 0,
    threads: int = 1,
    zero: bool = False,
    layer: Optional[str] = None,
    inplace: bool = True,
    seed: RandomState = ...,
) -> Fit:
    """Fit Gaussian mixtures to x (rows = features, columns = samples) and select its noise level."""

def filter_rows(
    x: Matrix,
    fit: Fit,
    *,
    mode: Literal["low", "high", "mark"] = "low",
    ttest: bool = False,
    alpha: float = 0.05,
    qvalues: bool = False,
    layer: Optional[str] = None,
) -> Union[npt.NDArray[np.bool_], npt.NDArray[np.int8], "pandas.Series[Any]"]:
    """A boolean keep array for each row of x at fit's level, or int8 marks (1, 0, -1 not judged) for "mark";
    a pandas Series indexed by the frame's index or the AnnData's var_names."""

def plot(fit: Fit, ax: Any = None, *, sample: Union[int, str] = 0, **kwargs: Any) -> Any:
    """Draw a sample's histogram, fitted components and the noise level with matplotlib; returns the axes."""
